#include "TextRegistry.h"

#include "controls/DbEdit.h"
#include "controls/MessageBox.h"
#include "data/Gs1.h"
#include "db/Database.h"
#include "workspace/Workspace.h"

#include <QBoxLayout>
#include <QLabel>
#include <QRegularExpression>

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
        IB_Query1->setGridHeadings(
            {QStringLiteral("DESCRIZIONE=") + texts.heading, QStringLiteral("GTIN=GTIN")});
        connect(IB_Query1, &data::Dataset::beforePost, this,
                &TextRegistryWindow::IB_Query1BeforePost);
        setDesignedColumns({QStringLiteral("DESCRIZIONE"), QStringLiteral("GTIN=WIDTH=120")},
                           QStringLiteral("DESCRIZIONE"));
    }
    FormCreate();
}

void TextRegistryWindow::IB_Query1BeforePost() {
    if (!IB_Query1->isEditing() || IB_Query1->columnIndex(QStringLiteral("GTIN")) < 0)
        return;
    // Copied from a printed barcode a GTIN comes with its digits in groups.
    const QString typed = IB_Query1->text(QStringLiteral("GTIN"));
    const QString gtin = QString(typed).remove(QRegularExpression(QStringLiteral("\\s")));
    if (gtin != typed)
        IB_Query1->setText(QStringLiteral("GTIN"), gtin);
    if (gtin.isEmpty())
        return;
    const auto refuse = [this](const QString& text) {
        controls::messageBox(text, controls::MessageIcon::Error, controls::MessageButtons::Ok,
                             this);
        IB_Query1->abort();
    };
    if (!data::gs1::isValidGtin(gtin)) {
        QString text = QStringLiteral("Il GTIN \"%1\" non è valido: deve avere 8, 12, 13 o 14 "
                                      "cifre e l'ultima deve essere la cifra di controllo delle "
                                      "altre.")
                           .arg(gtin);
        // The digits right but the last: say which it should be.
        static const QRegularExpression digits(QStringLiteral("^(\\d{7}|\\d{11,13})\\d$"));
        if (digits.match(gtin).hasMatch())
            text += QStringLiteral(" Con queste cifre la cifra di controllo dovrebbe essere %1.")
                        .arg(data::gs1::gtinCheckDigit(gtin.chopped(1)));
        refuse(text);
        return;
    }
    // One product, one description: the labels of either would say the same.
    const QString own = data::gs1::gtin14(gtin);
    const QVariant code = IB_Query1->value(QStringLiteral("CODICE"));
    try {
        db::Transaction tr(work()->Conn, {.readOnly = true});
        // Stored GTINs are checked digits without blanks: their 14-digit
        // form is the zeros in front.
        db::Statement q(tr, QStringLiteral("SELECT FIRST 1 DESCRIZIONE FROM DESCRIZIONI "
                                           "WHERE LPAD(GTIN, 14, '0') = :G "
                                           "AND CODICE IS DISTINCT FROM :C"));
        q.bind(QStringLiteral("G"), own);
        q.bind(QStringLiteral("C"), code);
        q.execute();
        const bool taken = q.fetch();
        const QString other = taken ? q.value(0).toString() : QString();
        q.closeCursor();
        tr.commit();
        if (taken)
            refuse(QStringLiteral("Il GTIN \"%1\" è già della descrizione \"%2\": due "
                                  "descrizioni non possono avere lo stesso GTIN.")
                       .arg(gtin, other));
    } catch (const db::Error&) {
        // Unread, the archive's own rules decide at the save.
    }
}

} // namespace registries
