#include "Sblocco.h"

#include <QHash>
#include <QSet>

namespace recall {

namespace {

LottoBloccato lottoDi(const db::Statement& s) {
    LottoBloccato l;
    l.code = s.value(0).toLongLong();
    l.lot = s.value(1).toString().trimmed();
    l.description = s.value(2).toString().trimmed();
    l.date = s.value(3).toDate();
    return l;
}

bool bloccata(const db::Statement& s) {
    return s.value(4).toString() == QLatin1String("S");
}

// The rows of one walk from `code`: the lot itself (level 0) and every lot
// met on the way, with their marks.
struct Passo {
    LottoBloccato lot;
    bool blocked = false;
    int level = 0;
};

std::vector<Passo> cammina(db::Transaction& tr, const QString& procedure, qint64 company,
                           qint64 year, qint64 code) {
    db::Statement s(tr, QStringLiteral("SELECT CODICE_OUT, LOTTO_OUT, DESCRIZIONE_OUT, DATA_OUT, "
                                       "BLOCCATA_OUT, LIVELLO FROM %1(:A, :Y, :C)")
                            .arg(procedure));
    s.bind(QStringLiteral("A"), company);
    s.bind(QStringLiteral("Y"), year);
    s.bind(QStringLiteral("C"), code);
    s.execute();
    std::vector<Passo> rows;
    while (s.fetch())
        rows.push_back({lottoDi(s), bloccata(s), s.value(5).toInt()});
    return rows;
}

} // namespace

PianoSblocco pianoSblocco(db::Connection& conn, qint64 company, qint64 year, qint64 code) {
    PianoSblocco piano;
    db::Transaction tr(conn, db::TransactionOptions{false, true});

    // The chosen lot and the blocked lots made from it, once each, in the
    // order of the walk.
    std::vector<LottoBloccato> candidates;
    QSet<qint64> inSet;
    for (const Passo& p : cammina(tr, QStringLiteral("RICHIAMO_VALLE"), company, year, code)) {
        if ((p.level == 0 || p.blocked) && !inSet.contains(p.lot.code)) {
            inSet.insert(p.lot.code);
            candidates.push_back(p.lot);
        }
    }
    if (candidates.empty()) {
        tr.commit();
        return piano;
    }

    // What each of them is made from that is blocked.
    QHash<qint64, std::vector<LottoBloccato>> blockedSources;
    for (size_t i = 1; i < candidates.size(); ++i)
        for (const Passo& p :
             cammina(tr, QStringLiteral("RICHIAMO_MONTE"), company, year, candidates[i].code))
            if (p.level > 0 && p.blocked)
                blockedSources[candidates[i].code].push_back(p.lot);
    tr.commit();

    // A lot stays blocked while something it is made from stays blocked;
    // each one kept may keep others made from it, so until nothing changes.
    QSet<qint64> freed = inSet;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 1; i < candidates.size(); ++i) {
            const qint64 c = candidates[i].code;
            if (!freed.contains(c))
                continue;
            for (const LottoBloccato& source : blockedSources.value(c))
                if (!freed.contains(source.code)) {
                    freed.remove(c);
                    changed = true;
                    break;
                }
        }
    }

    QSet<qint64> named;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const LottoBloccato& l = candidates[i];
        if (freed.contains(l.code)) {
            piano.liberate.push_back(l);
            continue;
        }
        piano.trattenute.push_back(l);
        // The reason told is the recall outside this unblocking.
        for (const LottoBloccato& source : blockedSources.value(l.code))
            if (!inSet.contains(source.code) && !named.contains(source.code)) {
                named.insert(source.code);
                piano.bloccanti.push_back(source);
            }
    }
    return piano;
}

int sbloccaPartite(db::Connection& conn, qint64 company, qint64 year,
                   const std::vector<qint64>& codes) {
    db::Transaction tr(conn, db::TransactionOptions{false, false, 5});
    db::Statement u(tr, QStringLiteral("UPDATE PARTITE SET BLOCCATA = 'N' "
                                       "WHERE C_AZIENDA = :A AND ANNO = :Y AND CODICE = :C "
                                       "AND BLOCCATA = 'S'"));
    u.bind(QStringLiteral("A"), company);
    u.bind(QStringLiteral("Y"), year);
    int freed = 0;
    for (qint64 code : codes) {
        u.bind(QStringLiteral("C"), code);
        u.execute();
        freed += int(u.affectedRows());
    }
    tr.commit();
    return freed;
}

} // namespace recall
