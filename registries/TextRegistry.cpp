#include "TextRegistry.h"

#include "controls/DbEdit.h"
#include "controls/MessageBox.h"
#include "data/Gs1.h"

#include <QBoxLayout>
#include <QLabel>

namespace registries {

namespace {

RegistryDesign compactDesign(const QString& objectName, const QString& caption,
                             const QString& editCaption) {
    RegistryDesign d;
    d.objectName = objectName;
    d.caption = caption;
    d.full = false;
    d.size = QSize(520, 300);
    d.minimumSize = QSize(520, 300);
    d.tint = QColor(240, 240, 240);
    d.longKeyHint = false;
    d.editCaption = editCaption;
    d.editColumn = QStringLiteral("DESCRIZIONE");
    return d;
}

} // namespace

TextRegistryWindow::TextRegistryWindow(workspace::Workspace& owner, const Texts& texts)
    : RegistryWindow(owner, compactDesign(texts.objectName, texts.caption, texts.editCaption)) {
    const QStringList items = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE")};
    IB_Query1 = new data::Dataset(work()->Conn, this);
    IB_Query1->setObjectName(QStringLiteral("IB_Query1"));
    IB_Query1->setSql(QStringLiteral("SELECT *\nFROM %1\nFOR UPDATE").arg(texts.table));
    IB_Query1->setGeneratorLinks({QStringLiteral("CODICE=") + texts.generator});
    IB_Query1->setUpperCaseColumns({QStringLiteral("DESCRIZIONE")});
    IB_Query1->setDisplayLabels({QStringLiteral("DESCRIZIONE=") + texts.heading});
    IB_Query1->setGridHeadings({QStringLiteral("DESCRIZIONE=") + texts.heading});
    IB_Query1->setOrderingItems(items);
    IB_Query1->setOrderingItemNo(2);
    IB_Query1->setSearchColumns(items);
    IB_Query1->setErrorHandler([this](const db::Error& e) { return IB_Query1Error(e); });
    IB_Query1->setDeleteErrorHandler(
        [this](const db::Error& e) { return IB_Query1DeleteError(e); });
    setMainDataset(IB_Query1);
    if (texts.gtin) {
        // Beside the description, on its line: the product's GTIN.
        auto* column = qobject_cast<QBoxLayout*>(IB_Edit1->parentWidget()->layout());
        const int at = column ? column->indexOf(IB_Edit1) : -1;
        if (column && at >= 0) {
            column->removeWidget(IB_Edit1);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(IB_Edit1, 1);
            auto* label = new QLabel(QStringLiteral("GTIN"), IB_Edit1->parentWidget());
            label->setObjectName(QStringLiteral("lblGtin"));
            eGtin = new controls::DbEdit(IB_Edit1->parentWidget());
            eGtin->setObjectName(QStringLiteral("eGtin"));
            eGtin->setFixedWidth(130);
            eGtin->setMaxLength(14);
            label->setBuddy(eGtin);
            row->addWidget(label);
            row->addWidget(eGtin);
            column->insertLayout(at, row);
            eGtin->bind(Ds, QStringLiteral("GTIN"));
            Ds->setFieldCaption(QStringLiteral("GTIN"), QStringLiteral("GTIN"));
        }
        IB_Query1->setColumnAttributes({QStringLiteral("GTIN=BLANKISNULL")});
        connect(IB_Query1, &data::Dataset::beforePost, this,
                &TextRegistryWindow::IB_Query1BeforePost);
    }
    FormCreate();
}

void TextRegistryWindow::IB_Query1BeforePost() {
    if (!IB_Query1->isEditing() || IB_Query1->columnIndex(QStringLiteral("GTIN")) < 0)
        return;
    const QString gtin = IB_Query1->text(QStringLiteral("GTIN")).trimmed();
    if (gtin.isEmpty() || data::gs1::isValidGtin(gtin))
        return;
    controls::messageBox(
        QStringLiteral("Il GTIN \"%1\" non è valido: deve avere 8, 12, 13 o 14 cifre e l'ultima "
                       "deve essere la cifra di controllo delle altre.")
            .arg(gtin),
        controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
    IB_Query1->abort();
}

} // namespace registries
