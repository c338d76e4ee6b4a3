#include "RecallWalk.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace recall {

namespace {

__int128 pow10(int n) {
    __int128 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// a × n ÷ d rounded half away from zero, without forming a × n (which may
// not fit in 128 bits): a = q·d + r, so a·n/d = q·n + r·n/d, and r·n stays
// small because r < d and both d and n come from quantities of the archive.
__int128 mulDiv(__int128 a, __int128 n, __int128 d) {
    if (d == 0)
        return 0;
    int sign = 1;
    if (a < 0) {
        a = -a;
        sign = -sign;
    }
    if (n < 0) {
        n = -n;
        sign = -sign;
    }
    if (d < 0) {
        d = -d;
        sign = -sign;
    }
    const __int128 q = a / d;
    const __int128 r = a % d;
    const __int128 rn = r * n;
    __int128 result = q * n + rn / d;
    if ((rn % d) * 2 >= d)
        ++result;
    return sign * result;
}

// Sums of the archive's own figures, exact: quantities have two places.
qint64 cents(const db::Decimal& d) {
    const auto r = d.rescaled(2);
    return r ? r->units() : 0;
}
db::Decimal fromCents(qint64 c) {
    return db::Decimal(c, 2);
}

db::Decimal decimalOf(const QVariant& v) {
    if (!v.isValid())
        return db::Decimal(0, 2);
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>();
    return db::Decimal::fromInt(v.toLongLong());
}

const QString kDownstream = QStringLiteral(
    "SELECT LIVELLO, C_ORIGINE, CODICE_OUT, QUANTITA_PRESA, OPERAZIONE_OUT, DATA_OUT, "
    "LOTTO_OUT, DESCRIZIONE_OUT, QUANTITA_OUT, QUANTITARIMASTA_OUT, UNITAMISURA_OUT, "
    "POSIZIONE_OUT, SCADENZA_OUT, BLOCCATA_OUT, DATADOCUMENTO_OUT, NUMERODOCUMENTO_OUT, "
    "C_CLIENTE_OUT, DES_CLIENTE_OUT FROM RICHIAMO_VALLE(:A, :Y, :C)");

const QString kUpstream = QStringLiteral(
    "SELECT LIVELLO, C_DESTINAZIONE, CODICE_OUT, QUANTITA_PRESA, OPERAZIONE_OUT, DATA_OUT, "
    "LOTTO_OUT, DESCRIZIONE_OUT, QUANTITA_OUT, UNITAMISURA_OUT, SCADENZA_OUT, BLOCCATA_OUT, "
    "DATADOCUMENTO_OUT, NUMERODOCUMENTO_OUT, C_FORNITORE_OUT, FORNITORE_OUT "
    "FROM RICHIAMO_MONTE(:A, :Y, :C)");

// Places a row read from a walk in its tree. The procedures give rows depth
// first, so the row one level above is the last one met at that level; the
// row's own link to it is checked, so a walk in any other order fails loudly
// instead of building a wrong tree.
void placeInTree(std::vector<RecallNode>& rows, std::vector<int>& lastAtLevel, RecallNode n,
                 qint64 above) {
    const int index = int(rows.size());
    if (n.level == 0) {
        n.parent = -1;
    } else {
        if (n.level > int(lastAtLevel.size()) ||
            rows[size_t(lastAtLevel[size_t(n.level - 1)])].code != above)
            throw db::Error(QStringLiteral("Il percorso della partita %1 è arrivato in un "
                                           "ordine inatteso: la risposta non sarebbe completa")
                                .arg(n.code));
        n.parent = lastAtLevel[size_t(n.level - 1)];
    }
    lastAtLevel.resize(size_t(n.level) + 1);
    lastAtLevel[size_t(n.level)] = index;
    rows.push_back(std::move(n));
}

void readDownstream(db::Transaction& tr, qint64 company, qint64 year, qint64 code,
                    std::vector<RecallNode>& rows) {
    db::Statement s(tr, kDownstream);
    s.bind(QStringLiteral("A"), company);
    s.bind(QStringLiteral("Y"), year);
    s.bind(QStringLiteral("C"), code);
    s.execute();
    std::vector<int> lastAtLevel;
    while (s.fetch()) {
        RecallNode n;
        n.level = s.value(0).toInt();
        n.code = s.value(2).toLongLong();
        n.taken = decimalOf(s.value(3));
        n.operation = s.value(4).toString();
        n.date = s.value(5).toDate();
        n.lot = s.value(6).toString();
        n.description = s.value(7).toString();
        n.quantity = decimalOf(s.value(8));
        n.remaining = decimalOf(s.value(9));
        n.unit = s.value(10).toString();
        n.position = s.value(11).toString();
        n.expiry = s.value(12).toDate();
        n.blocked = s.value(13).toString() == QLatin1String("S");
        n.documentDate = s.value(14).toDate();
        n.documentNumber = s.value(15).toString();
        if (n.operation == QLatin1String("04")) {
            n.partyCode = s.value(16).toLongLong();
            n.party = s.value(17).toString();
        }
        placeInTree(rows, lastAtLevel, std::move(n), s.value(1).toLongLong());
    }
}

// The name and contacts of the customers of the sales met, read once per
// customer: one by one for a few, or the company's whole list when the
// recall reached many of them (one read of a list beats hundreds of lookups).
void readCustomers(db::Transaction& tr, qint64 company, std::vector<RecallNode>& rows) {
    QHash<qint64, QList<size_t>> salesOf;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].operation == QLatin1String("04"))
            salesOf[rows[i].partyCode].append(i);
    if (salesOf.isEmpty())
        return;
    const QString columns = QStringLiteral(
        "SELECT CODICE, NOMINATIVO, TELEFONO1, TELEFONO2, TELEFONO3, EMAIL FROM CLIENTI "
        "WHERE C_AZIENDA = :A");
    auto take = [&](const db::Statement& s) {
        const auto it = salesOf.constFind(s.value(0).toLongLong());
        if (it == salesOf.constEnd())
            return;
        const QVariant name = s.value(1);
        const QString phone1 = s.value(2).toString(), phone2 = s.value(3).toString(),
                      phone3 = s.value(4).toString(), email = s.value(5).toString();
        for (size_t i : *it) {
            RecallNode& n = rows[i];
            if (name.isValid())
                n.party = name.toString();
            n.phone1 = phone1;
            n.phone2 = phone2;
            n.phone3 = phone3;
            n.email = email;
        }
    };
    constexpr int kFewCustomers = 50;
    if (salesOf.size() <= kFewCustomers) {
        db::Statement s(tr, columns + QStringLiteral(" AND CODICE = :C"));
        s.bind(QStringLiteral("A"), company);
        for (auto it = salesOf.constBegin(); it != salesOf.constEnd(); ++it) {
            s.bind(QStringLiteral("C"), it.key());
            s.execute();
            while (s.fetch())
                take(s);
        }
    } else {
        db::Statement s(tr, columns);
        s.bind(QStringLiteral("A"), company);
        s.execute();
        while (s.fetch())
            take(s);
    }
}

void readUpstream(db::Transaction& tr, qint64 company, qint64 year, qint64 code,
                  std::vector<RecallNode>& rows) {
    db::Statement s(tr, kUpstream);
    s.bind(QStringLiteral("A"), company);
    s.bind(QStringLiteral("Y"), year);
    s.bind(QStringLiteral("C"), code);
    s.execute();
    std::vector<int> lastAtLevel;
    while (s.fetch()) {
        RecallNode n;
        n.level = s.value(0).toInt();
        n.code = s.value(2).toLongLong();
        n.taken = decimalOf(s.value(3));
        n.operation = s.value(4).toString();
        n.date = s.value(5).toDate();
        n.lot = s.value(6).toString();
        n.description = s.value(7).toString();
        n.quantity = decimalOf(s.value(8));
        n.unit = s.value(9).toString();
        n.expiry = s.value(10).toDate();
        n.blocked = s.value(11).toString() == QLatin1String("S");
        n.documentDate = s.value(12).toDate();
        n.documentNumber = s.value(13).toString();
        n.partyCode = s.value(14).toLongLong();
        n.party = s.value(15).toString();
        placeInTree(rows, lastAtLevel, std::move(n), s.value(1).toLongLong());
    }
}

Delivery deliveryFrom(const RecallNode& n) {
    Delivery d;
    d.code = n.code;
    d.scrap = n.operation == QLatin1String("05");
    d.date = n.date;
    d.lot = n.lot;
    d.description = n.description;
    d.quantity = n.quantity;
    d.unit = n.unit;
    d.documentDate = n.documentDate;
    d.documentNumber = n.documentNumber;
    if (!d.scrap) {
        d.customerCode = n.partyCode;
        d.customer = n.party;
        d.phone1 = n.phone1;
        d.phone2 = n.phone2;
        d.phone3 = n.phone3;
        d.email = n.email;
    }
    return d;
}

// The chosen lot carries all of itself; each row below carries its share of
// what the row above carries. A sale or scrap chosen as the lot is itself
// the delivery to recall.
void allocate(RecallResult& r) {
    std::vector<RecallNode>& rows = r.downstream;
    QHash<qint64, size_t> deliveryOf;
    QHash<qint64, size_t> stockOf;
    for (size_t i = 0; i < rows.size(); ++i) {
        RecallNode& n = rows[i];
        if (n.parent < 0) {
            n.carried = Quota::fromDecimal(n.quantity);
        } else {
            const RecallNode& above = rows[size_t(n.parent)];
            n.carried = above.carried.scaled(n.taken, above.quantity);
        }
        if (n.isSaleOrScrap()) {
            auto it = deliveryOf.find(n.code);
            if (it == deliveryOf.end()) {
                it = deliveryOf.insert(n.code, r.deliveries.size());
                r.deliveries.push_back(deliveryFrom(n));
            }
            r.deliveries[*it].carried += n.carried;
            (n.operation == QLatin1String("05") ? r.scrapped : r.delivered) += n.carried;
        } else if (cents(n.remaining) > 0) {
            auto it = stockOf.find(n.code);
            if (it == stockOf.end()) {
                StockItem s;
                s.code = n.code;
                s.lot = n.lot;
                s.description = n.description;
                s.remaining = n.remaining;
                s.unit = n.unit;
                s.position = n.position;
                s.expiry = n.expiry;
                s.blocked = n.blocked;
                it = stockOf.insert(n.code, r.stock.size());
                r.stock.push_back(std::move(s));
            }
            const Quota left = n.carried.scaled(n.remaining, n.quantity);
            r.stock[*it].carried += left;
            r.inStock += left;
        }
    }
}

MassBalance balanceOf(const std::vector<RecallNode>& rows) {
    const RecallNode& lot = rows.front();
    qint64 transformed = 0, sold = 0, scrapped = 0;
    const qint64 initial = cents(lot.quantity);
    const qint64 remaining = cents(lot.remaining);
    if (lot.isSaleOrScrap()) {
        // a sale or scrap row is its own use: all it took went that way
        (lot.operation == QLatin1String("05") ? scrapped : sold) = initial;
    } else {
        for (const RecallNode& n : rows) {
            if (n.parent != 0)
                continue;
            const qint64 taken = cents(n.taken);
            if (n.operation == QLatin1String("04"))
                sold += taken;
            else if (n.operation == QLatin1String("05"))
                scrapped += taken;
            else
                transformed += taken;
        }
    }
    MassBalance b;
    b.initial = fromCents(initial);
    b.transformed = fromCents(transformed);
    b.sold = fromCents(sold);
    b.scrapped = fromCents(scrapped);
    b.remaining = fromCents(remaining);
    b.difference = fromCents(initial - transformed - sold - scrapped - remaining);
    return b;
}

} // namespace

Quota Quota::fromDecimal(const db::Decimal& d) {
    Quota q;
    q.m_units = d.scale() <= kScale ? __int128(d.units()) * pow10(kScale - d.scale())
                                    : mulDiv(d.units(), 1, pow10(d.scale() - kScale));
    return q;
}

Quota Quota::scaled(const db::Decimal& numerator, const db::Decimal& denominator) const {
    // n/10^sn ÷ d/10^sd = n·10^sd ÷ d·10^sn
    const __int128 n = __int128(numerator.units()) * pow10(denominator.scale());
    const __int128 d = __int128(denominator.units()) * pow10(numerator.scale());
    Quota q;
    q.m_units = mulDiv(m_units, n, d);
    return q;
}

db::Decimal Quota::rounded(int scale) const {
    scale = std::clamp(scale, 0, kScale);
    return db::Decimal(qint64(mulDiv(m_units, 1, pow10(kScale - scale))), scale);
}

QString Quota::toString(int scale, QChar separator) const {
    return rounded(scale).toString(separator);
}

RecallResult richiamaPartita(db::Connection& conn, qint64 company, qint64 year, qint64 code) {
    QElapsedTimer timer;
    timer.start();
    RecallResult r;
    {
        db::Transaction tr(conn, db::TransactionOptions{false, true});
        readDownstream(tr, company, year, code, r.downstream);
        if (!r.downstream.empty()) {
            readCustomers(tr, company, r.downstream);
            readUpstream(tr, company, year, code, r.upstream);
        }
        tr.commit();
    }
    r.found = !r.downstream.empty();
    if (r.found) {
        allocate(r);
        r.balance = balanceOf(r.downstream);
    }
    r.elapsedMicroseconds = timer.nsecsElapsed() / 1000;
    return r;
}

int bloccaPartite(db::Connection& conn, qint64 company, qint64 year, qint64 code) {
    db::Transaction tr(conn, db::TransactionOptions{false, false, 5});
    QList<qint64> codes;
    QSet<qint64> seen;
    {
        db::Statement s(tr, QStringLiteral("SELECT LIVELLO, CODICE_OUT, OPERAZIONE_OUT, "
                                           "QUANTITARIMASTA_OUT, BLOCCATA_OUT "
                                           "FROM RICHIAMO_VALLE(:A, :Y, :C)"));
        s.bind(QStringLiteral("A"), company);
        s.bind(QStringLiteral("Y"), year);
        s.bind(QStringLiteral("C"), code);
        s.execute();
        while (s.fetch()) {
            const qint64 lot = s.value(1).toLongLong();
            const QString operation = s.value(2).toString();
            const bool chosen = s.value(0).toInt() == 0;
            const bool stock = operation != QLatin1String("04") &&
                               operation != QLatin1String("05") && cents(decimalOf(s.value(3))) > 0;
            if ((chosen || stock) && s.value(4).toString() != QLatin1String("S") &&
                !seen.contains(lot)) {
                seen.insert(lot);
                codes << lot;
            }
        }
    }
    int marked = 0;
    db::Statement u(tr, QStringLiteral("UPDATE PARTITE SET BLOCCATA = 'S' "
                                       "WHERE C_AZIENDA = :A AND ANNO = :Y AND CODICE = :C "
                                       "AND BLOCCATA <> 'S'"));
    u.bind(QStringLiteral("A"), company);
    u.bind(QStringLiteral("Y"), year);
    for (qint64 lot : codes) {
        u.bind(QStringLiteral("C"), lot);
        u.execute();
        marked += int(u.affectedRows());
    }
    tr.commit();
    return marked;
}

bool sbloccaPartita(db::Connection& conn, qint64 company, qint64 year, qint64 code) {
    db::Transaction tr(conn, db::TransactionOptions{false, false, 5});
    const qint64 n = db::exec(
        tr,
        QStringLiteral("UPDATE PARTITE SET BLOCCATA = 'N' "
                       "WHERE C_AZIENDA = :A AND ANNO = :Y AND CODICE = :C "
                       "AND BLOCCATA = 'S'"),
        {{QStringLiteral("A"), company}, {QStringLiteral("Y"), year}, {QStringLiteral("C"), code}});
    tr.commit();
    return n > 0;
}

} // namespace recall
