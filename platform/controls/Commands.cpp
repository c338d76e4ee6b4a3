#include "Commands.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <iterator>

namespace controls {

using Command = DataSource::Command;

namespace {

// In the order of DataSource::Command.
const CommandInfo kCommands[] = {
    {QString(), QStringLiteral("Primo record")},
    {QString(), QStringLiteral("Record precedente")},
    {QString(), QStringLiteral("Record successivo")},
    {QString(), QStringLiteral("Ultimo record")},
    {QStringLiteral("Edita"), QStringLiteral("Modifica il record"), Qt::Key_F2},
    {QStringLiteral("Nuovo"), QStringLiteral("Inserisce un record"), Qt::Key_F3},
    {QStringLiteral("Elimina"), QStringLiteral("Cancella il record"), Qt::Key_F4},
    {QStringLiteral("Aggiorna"), QStringLiteral("Salva le modifiche"), Qt::Key_F5},
    {QStringLiteral("Cancella"), QStringLiteral("Annulla le modifiche"), Qt::Key_F6},
    {QStringLiteral("Aggiorna"), QStringLiteral("Aggiorna tutti i dati"), Qt::Key_F7},
    {QStringLiteral("Search"), QStringLiteral("Ricerca nell'archivio"), Qt::Key_F8},
    {QString(), QStringLiteral("Conta i record selezionati")},
};
static_assert(std::size(kCommands) == std::size_t(Command::Count) + 1, "one row per command");

QPixmap drawIcon(Command c, const QColor& ink) {
    constexpr int s = 16;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    auto triangle = [&](bool left, double x) {
        QPainterPath t;
        if (left) {
            t.moveTo(x + 5, 3);
            t.lineTo(x, 8);
            t.lineTo(x + 5, 13);
        } else {
            t.moveTo(x, 3);
            t.lineTo(x + 5, 8);
            t.lineTo(x, 13);
        }
        t.closeSubpath();
        p.drawPath(t);
    };
    switch (c) {
    case Command::First:
        p.drawLine(QPointF(4, 3), QPointF(4, 13));
        triangle(true, 6);
        break;
    case Command::Prior:
        triangle(true, 5);
        break;
    case Command::Next:
        triangle(false, 6);
        break;
    case Command::Last:
        triangle(false, 5);
        p.drawLine(QPointF(12, 3), QPointF(12, 13));
        break;
    case Command::Edit: {
        QPainterPath t;
        t.moveTo(3, 11);
        t.lineTo(8, 5);
        t.lineTo(13, 11);
        t.closeSubpath();
        p.drawPath(t);
        break;
    }
    case Command::Insert:
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case Command::Delete:
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case Command::Post:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 128, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    case Command::Cancel:
        p.setPen(QPen(QColor(160, 0, 0), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Command::Refresh: {
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setBrush(ink);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(11.5, 3);
        head.lineTo(8, 5.5);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case Command::Search:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        break;
    case Command::Count: {
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, QStringLiteral("#"));
        break;
    }
    }
    return pm;
}

} // namespace

const CommandInfo& commandInfo(Command command) {
    return kCommands[int(command)];
}

QIcon commandIcon(Command c) {
    QIcon icon(drawIcon(c, QColor(0, 0, 128)));
    icon.addPixmap(drawIcon(c, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

QAction* makeCommandAction(Command command, QObject* parent, Qt::KeyboardModifiers modifiers) {
    const CommandInfo& info = commandInfo(command);
    auto* a = new QAction(commandIcon(command), info.caption, parent);
    a->setToolTip(info.hint);
    a->setStatusTip(info.hint);
    if (info.key != Qt::Key_unknown)
        a->setShortcut(QKeySequence(QKeyCombination(modifiers, info.key)));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setEnabled(false);
    return a;
}

} // namespace controls
