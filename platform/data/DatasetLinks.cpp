// How a dataset follows its master: the links that select its rows and fill
// a new row, running again when the master moves, and the details saved or
// dropped before the master leaves its row.

#include "DatasetNames.h"
#include "DatasetPrivate.h"

#include "Values.h"

namespace data {

using namespace names;

void Dataset::setMaster(Dataset* master) {
    for (const auto& c : d->link.connections)
        disconnect(c);
    d->link.connections.clear();
    if (d->link.master)
        d->link.master->d->forgetDetail(this);
    d->link.master = master;
    if (master) {
        master->d->link.details.append(this);
        d->link.connections << connect(master, &Dataset::afterScroll, this,
                                       [this] { d->onMasterScroll(); });
        d->link.connections << connect(master, &Dataset::afterPost, this,
                                       [this] { d->onMasterPosted(); });
    }
}

void Dataset::setMasterLinks(const QStringList& links) {
    d->link.masterLinks.clear();
    for (const QString& l : links) {
        const auto [local, master] = splitPair(l);
        if (!local.isEmpty() && !master.trimmed().isEmpty())
            d->link.masterLinks.append({upperName(local), bareColumn(master)});
    }
}

void Dataset::setMasterParamLinks(const QStringList& links) {
    d->link.paramLinks.clear();
    for (const QString& l : links) {
        const auto [local, master] = splitPair(l);
        if (!local.isEmpty() && !master.trimmed().isEmpty())
            d->link.paramLinks.append({upperName(local), bareColumn(master)});
    }
}

bool Dataset::Private::masterHasRow() const {
    return link.master && link.master->isOpen() && link.master->hasCurrentRow();
}

QVariant Dataset::Private::masterValue(const QString& column) const {
    if (!masterHasRow())
        return QVariant();
    return link.master->value(column);
}

QVariantList Dataset::Private::linkValues() const {
    return linkValuesAt(masterHasRow() ? link.master->currentRow() : -1);
}

QVariantList Dataset::Private::linkValuesAt(int masterRow) const {
    QVariantList values;
    const bool has = masterRow >= 0 && link.master && link.master->isOpen();
    values.append(has);
    auto valueOf = [&](const QString& column) {
        return has ? link.master->value(masterRow, link.master->columnIndex(column)) : QVariant();
    };
    for (const Link& l : link.masterLinks)
        values.append(valueOf(l.master));
    for (const Link& l : link.paramLinks)
        values.append(valueOf(l.master));
    return values;
}

void Dataset::Private::onMasterScroll() {
    if (!q.isOpen())
        return;
    // A master that moves to another row with the same linked values (or
    // that is only read again) selects the same rows: running again would
    // only throw away the user's place and any edit in progress.
    if (linkValues() == link.ranWith)
        return;
    // The master saves what is typed here before it moves; a row still
    // being typed now belongs to a master row that is gone or was never
    // saved.
    if (state != State::Browse)
        q.cancel();
    rerun(nullptr);
}

void Dataset::Private::onMasterPosted() {
    // A saved master row whose linked values changed (its key edited, or
    // given by the server) selects other rows.
    if (q.isOpen() && state == State::Browse && linkValues() != link.ranWith) {
        rerun(nullptr);
    }
}

// Before the master leaves its row (for `row`, or for a row not known yet
// when -1): a detail that would then show other rows first saves the row
// being typed, and drops a deletion mark or a search. False when a save
// failed: the master stays where it is.
bool Dataset::Private::settleDetails(int row) {
    for (const QPointer<Dataset>& detail : QList<QPointer<Dataset>>(link.details)) {
        if (!detail || !detail->isOpen())
            continue;
        Private& dd = *detail->d;
        if (row >= 0 && dd.linkValuesAt(row) == dd.link.ranWith)
            continue;
        // The detail runs again, and so do its own details.
        if (!dd.settleDetails(-1))
            return false;
        if (dd.state != State::Browse &&
            (detail->isEditing() ? !detail->post() : !detail->cancel()))
            return false;
    }
    return true;
}

void Dataset::Private::cancelDetails() {
    for (const QPointer<Dataset>& detail : QList<QPointer<Dataset>>(link.details)) {
        if (!detail || !detail->isOpen())
            continue;
        detail->d->cancelDetails();
        if (detail->d->state != State::Browse)
            detail->cancel();
    }
}

void Dataset::Private::forgetDetail(Dataset* detail) {
    link.details.removeIf(
        [detail](const QPointer<Dataset>& other) { return !other || other == detail; });
}

// A row of a detail names its master row: while that master row is new, it
// is saved first, and the row takes the linked values as saved.
bool Dataset::Private::postMasterFirst() {
    if (!link.master || link.masterLinks.isEmpty() || link.master->state() != State::Insert)
        return true;
    if (!link.master->post())
        return false;
    if (state == State::Insert) {
        for (const Link& l : link.masterLinks) {
            const int idx = q.columnIndex(l.local);
            if (idx < 0)
                continue;
            const db::Column& col = columns[size_t(idx)];
            saving.buffer[size_t(idx)] =
                convertValue(masterValue(l.master), col.type, col.scale).value_or(QVariant());
        }
    }
    return true;
}

// ------------------------------------------------------------------ accessors

Dataset* Dataset::master() const {
    return d->link.master;
}

} // namespace data
