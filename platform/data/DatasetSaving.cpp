// How a dataset writes its rows: an edit, an insert, a delete and a
// search each posted in a transaction of its own (Dataset::runSave), the row
// read back as the archive keeps it.

#include "Dataset.h"
#include "DatasetNames.h"

#include "Format.h"
#include "Values.h"

#include <algorithm>

namespace data {

using namespace names;

namespace {

// A save or a delete whose key finds no row has done nothing.
const QString kRowGoneOnSave = QStringLiteral(
    "La registrazione non è più presente nell'archivio (è stata cancellata o modificata "
    "altrove): le modifiche non sono state salvate.");
const QString kRowGoneOnDelete = QStringLiteral(
    "La registrazione non è più presente nell'archivio (è stata cancellata o modificata "
    "altrove): non è stata cancellata.");

const QString kChangedElsewhere = QStringLiteral(
    "La registrazione è stata modificata da un altro utente dopo che è stata letta: le "
    "modifiche non sono state salvate.\n\nI dati dell'altro utente sono stati riletti. "
    "Salvare di nuovo per scrivere comunque le proprie modifiche, oppure annullarle per "
    "vedere quelle dell'altro utente.");

} // namespace

bool Dataset::postEdit() {
    emit beforePost();
    if (m_aborted || m_state != State::Edit)
        return false;
    const std::vector<QVariant> old = currentValues();
    ColumnValues sets, unchanged;
    for (int i = 0; i < columnCount(); ++i) {
        const bool typed = size_t(i) < m_typed.size() && m_typed[size_t(i)];
        if (!isWritable(i) || !typed || sameValue(m_buffer[size_t(i)], old[size_t(i)]))
            continue;
        const QString& field = m_columns[size_t(i)].field;
        sets.append({field, m_buffer[size_t(i)]});
        unchanged.append({field, old[size_t(i)]});
    }
    enum class Outcome { Saved, Gone, Changed } outcome = Outcome::Saved;
    if (!sets.isEmpty()) {
        const RowMatch match = rowMatch(old);
        const SqlText update = composeUpdate(m_parts.mainTable, sets, match, unchanged);
        const Record before = m_rows.at(m_current);
        try {
            runSave([&](db::Transaction& tr) {
                if (db::exec(tr, update.sql, update.bindings) > 0) {
                    m_rows.at(m_current) = Record{db::Row(), m_buffer};
                    refetchRow(m_current, tr);
                    if (m_saveHook)
                        m_saveHook(tr, State::Edit);
                    return;
                }
                const SqlText exists = composeExists(m_parts.mainTable, match);
                if (db::queryAll(tr, exists.sql, exists.bindings).isEmpty()) {
                    outcome = Outcome::Gone;
                    return;
                }
                // The row is there with other values: they become the ones
                // the edit started from, and the user decides.
                outcome = Outcome::Changed;
                refetchRow(m_current, tr);
            });
        } catch (const db::Error& e) {
            m_rows.at(m_current) = before; // nothing was saved
            if (e.isLockConflict())
                showError(busyText(e));
            else
                report(e, Operation::Post);
            return false;
        }
    } else {
        m_rows.at(m_current) = Record{db::Row(), m_buffer};
    }
    if (outcome == Outcome::Gone) {
        showError(kRowGoneOnSave);
        return false;
    }
    if (outcome == Outcome::Changed) {
        // The other user's values show at once in the fields not typed here.
        for (int i = 0; i < columnCount(); ++i) {
            if (size_t(i) < m_typed.size() && m_typed[size_t(i)])
                continue;
            const QVariant now = recordValue(m_current, i);
            if (!sameValue(now, m_buffer[size_t(i)])) {
                m_buffer[size_t(i)] = now;
                emit fieldChanged(i);
            }
        }
        emit rowChanged(m_current);
        showError(kChangedElsewhere);
        return false;
    }
    m_buffer.clear();
    m_modified = false;
    emit rowChanged(m_current);
    setState(State::Browse);
    emit afterPost(State::Edit);
    return true;
}

bool Dataset::postInsert() {
    emit beforePost();
    if (m_aborted || m_state != State::Insert)
        return false;
    ColumnValues values;
    for (int i = 0; i < columnCount(); ++i) {
        // A column left empty takes the table's default; one emptied on
        // purpose is stored empty.
        const bool typed = size_t(i) < m_typed.size() && m_typed[size_t(i)];
        if (!isWritable(i) || (!m_buffer[size_t(i)].isValid() && !typed))
            continue;
        values.append({m_columns[size_t(i)].field, m_buffer[size_t(i)]});
    }
    // The key as the server stored it: a trigger may have given it (a row
    // sent without its code), and without it the row could not be read
    // again, changed or deleted.
    QList<int> keyCols;
    QStringList returning;
    for (const QString& k : keyColumnNames()) {
        const int idx = columnIndex(k);
        if (isWritable(idx)) {
            keyCols.append(idx);
            returning.append(m_columns[size_t(idx)].field);
        }
    }
    const SqlText insert = composeInsert(m_parts.mainTable, values, returning);
    std::vector<QVariant> stored = m_buffer;
    try {
        runSave([&](db::Transaction& tr) {
            db::Statement st(tr, insert.sql);
            for (const auto& b : insert.bindings)
                st.bind(b.first, b.second);
            st.execute();
            if (!keyCols.isEmpty() && st.fetch())
                for (int k = 0; k < keyCols.size(); ++k)
                    stored[size_t(keyCols[k])] = st.value(k);
            m_rows.at(m_current) = Record{db::Row(), stored};
            refetchRow(m_current, tr);
            if (m_saveHook)
                m_saveHook(tr, State::Insert);
        });
    } catch (const db::Error& e) {
        m_rows.at(m_current) = Record{db::Row(), m_buffer};
        if (e.isLockConflict())
            showError(busyText(e));
        else
            report(e, Operation::Post);
        return false;
    }
    m_buffer = stored;
    if (!m_rows.complete()) {
        QVariantList key;
        for (const QString& k : keyColumnNames()) {
            const int idx = columnIndex(k);
            if (idx < 0) {
                key.clear();
                break;
            }
            key.append(m_buffer[size_t(idx)]);
        }
        if (!key.isEmpty())
            m_postedKeys.push_back(key);
    }
    if (m_recordCount)
        ++*m_recordCount;
    m_buffer.clear();
    m_modified = false;
    emit rowChanged(m_current);
    setState(State::Browse);
    emit afterPost(State::Insert);
    return true;
}

bool Dataset::postDelete() {
    if (m_confirmDelete && m_deleteConfirmer && !m_deleteConfirmer(m_deletePrompt))
        return false;
    const SqlText del = composeDelete(m_parts.mainTable, rowMatch(currentValues()));
    bool gone = false;
    try {
        runSave([&](db::Transaction& tr) {
            gone = db::exec(tr, del.sql, del.bindings) == 0;
            if (!gone && m_saveHook)
                m_saveHook(tr, State::Delete);
        });
    } catch (const db::Error& e) {
        if (e.isLockConflict())
            showError(busyText(e));
        else
            report(e, Operation::Delete);
        return false;
    }
    if (gone) {
        showError(kRowGoneOnDelete);
        return false;
    }
    const int at = m_current;
    emit rowsAboutToBeRemoved(at, at);
    m_rows.erase(at);
    if (m_recordCount)
        --*m_recordCount;
    emit rowsRemoved(at, at);
    if (m_rows.hasGap() && at == m_rows.gapAt())
        fetchIntoGap(1);
    else if (at >= fetchedCount())
        fetchMore(1);
    m_current = at < fetchedCount() ? at : fetchedCount() - 1;
    setState(State::Browse);
    emit afterPost(State::Delete);
    emit afterDelete();
    emit afterScroll();
    return true;
}

bool Dataset::postSearch() {
    QMap<QString, QString> applied;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const QString text = it.value().trimmed();
        const int idx = columnIndex(it.key());
        if (text.isEmpty() || idx < 0)
            continue;
        const CriterionKind kind = criterionKind(m_columns[size_t(idx)].type, isBoolean(it.key()));
        const CriterionResult r =
            parseCriterion(text, kind, displayLabel(it.key()), booleanValues(it.key()));
        if (!r.ok()) {
            showError(r.error);
            return false;
        }
        applied.insert(it.key(), text);
    }
    if (!settleDetails(-1))
        return false;
    const QMap<QString, QString> previous = m_criteria;
    const Bookmark before = bookmark();
    m_criteria = applied;
    if (!run(nullptr)) {
        // A search that failed, or that the user stopped, leaves the list as
        // it was, on the same row, with the criteria typed still there to
        // correct.
        m_criteria = previous;
        rerun(&before);
        return false;
    }
    m_pending.clear();
    emit rowsReset();
    setState(State::Browse);
    if (previous != m_criteria)
        emit criteriaChanged();
    emit afterPost(State::Search);
    emit afterScroll();
    return true;
}

// Reads the row again as the list shows it, in the transaction that saved it.
void Dataset::refetchRow(int row, db::Transaction& tr) {
    if (!m_parts.ok || m_parts.mainIsProcedure || row < 0 || row >= fetchedCount())
        return;
    const QStringList keys = keyColumnNames();
    if (keys.isEmpty())
        return;
    ColumnValues key;
    for (const QString& k : keys) {
        const int idx = columnIndex(k);
        if (idx < 0)
            return;
        const QVariant v = recordValue(row, idx);
        if (!v.isValid())
            return; // a key the server fills in: the row cannot be found again
        key.append({m_columns[size_t(idx)].field, v});
    }
    const SqlText read = composeRowRead(m_parts, key);
    try {
        db::Statement st(tr, read.sql);
        bindRun(st, read.bindings);
        st.execute();
        if (st.fetch() && st.columnCount() == columnCount())
            m_rows.at(row) = Record{st.row(), {}};
        st.closeCursor();
    } catch (const db::Error& e) {
        // The save itself succeeded; the row keeps the values as written.
        qWarning("Rilettura della riga non riuscita: %s", qPrintable(e.text()));
    }
}

} // namespace data
