#include "TextRegistry.h"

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
    FormCreate();
}

} // namespace registries
