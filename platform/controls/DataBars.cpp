#include "DataBars.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace controls {

using Command = DataSource::Command;

namespace {

QString hintOf(Command c) {
    switch (c) {
    case Command::First:
        return QStringLiteral("Primo record");
    case Command::Prior:
        return QStringLiteral("Record precedente");
    case Command::Next:
        return QStringLiteral("Record successivo");
    case Command::Last:
        return QStringLiteral("Ultimo record");
    case Command::Edit:
        return QStringLiteral("Modifica il record");
    case Command::Insert:
        return QStringLiteral("Inserisce un record");
    case Command::Delete:
        return QStringLiteral("Cancella il record");
    case Command::Post:
        return QStringLiteral("Salva le modifiche");
    case Command::Cancel:
        return QStringLiteral("Annulla le modifiche");
    case Command::Refresh:
        return QStringLiteral("Aggiorna tutti i dati");
    case Command::Search:
        return QStringLiteral("Ricerca nell'archivio");
    case Command::Count:
        return QStringLiteral("Conta i record selezionati");
    }
    return QString();
}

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

QIcon commandIcon(Command c) {
    QIcon icon(drawIcon(c, QColor(0, 0, 128)));
    icon.addPixmap(drawIcon(c, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

DataBar::DataBar(const QList<Command>& commands, QWidget* parent)
    : QWidget(parent), m_commands(commands) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Command c : commands) {
        auto* b = new QToolButton(this);
        b->setIcon(commandIcon(c));
        b->setToolTip(hintOf(c));
        b->setAutoRaise(true);
        b->setFixedSize(25, 25);
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, c] {
            if (m_source)
                m_source->execute(c);
        });
        layout->addWidget(b);
        m_buttons.append(b);
    }
}

void DataBar::setDataSource(DataSource* source) {
    if (m_connection)
        disconnect(m_connection);
    m_source = source;
    if (source)
        m_connection = connect(source, &DataSource::commandsChanged, this, &DataBar::updateButtons);
    updateButtons();
}

QToolButton* DataBar::button(Command command) const {
    const int i = int(m_commands.indexOf(command));
    return i < 0 ? nullptr : m_buttons[i];
}

void DataBar::setButtonVisible(Command command, bool visible) {
    if (QToolButton* b = button(command))
        b->setVisible(visible);
}

void DataBar::updateButtons() {
    for (int i = 0; i < m_commands.size(); ++i)
        m_buttons[i]->setEnabled(m_source && m_source->isEnabled(m_commands[i]));
}

DbNavigationBar::DbNavigationBar(QWidget* parent)
    : DataBar({Command::First, Command::Prior, Command::Next, Command::Last}, parent) {}

DbNavigationBar::DbNavigationBar(DataSource* source, QWidget* parent) : DbNavigationBar(parent) {
    setDataSource(source);
}

DbUpdateBar::DbUpdateBar(QWidget* parent)
    : DataBar({Command::Edit, Command::Insert, Command::Delete, Command::Post, Command::Cancel,
               Command::Refresh},
              parent) {}

DbUpdateBar::DbUpdateBar(DataSource* source, QWidget* parent) : DbUpdateBar(parent) {
    setDataSource(source);
}

DbSearchBar::DbSearchBar(QWidget* parent) : DataBar({Command::Search, Command::Count}, parent) {}

DbSearchBar::DbSearchBar(DataSource* source, QWidget* parent) : DbSearchBar(parent) {
    setDataSource(source);
}

} // namespace controls
