#include "FileDialogs.h"

#include "MessageBox.h"
#include "data/Dates.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>
#include <QTreeView>

namespace controls {

namespace {

// The file list as the dialog gets it, its dates and sizes written the
// program's way (13/12/2026 11:44, 24,40 KiB) instead of in the machine's
// language.
class ProgramDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static constexpr int kSizeColumn = 1;
    static constexpr int kModifiedColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex file = mapToSource(index);
            if (index.column() == kModifiedColumn)
                return data::formatDateTime(files->lastModified(file));
            if (index.column() == kSizeColumn && !files->isDir(file))
                return QLocale(QLocale::Italian, QLocale::Italy)
                    .formattedDataSize(files->size(file));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Once the list is shown (the dialog sets its columns as it opens), the
// size, the type and the date columns are made wide enough for their texts.
class WholeColumns : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* files = qobject_cast<QTreeView*>(watched)) {
                const QFontMetrics fm(files->font());
                const QString widest[] = {QStringLiteral("9999,9 KiB"),
                                          QStringLiteral("Sconosciuto"),
                                          QStringLiteral("00/00/0000 00:00")};
                QHeaderView* header = files->header();
                for (int column = ProgramDates::kSizeColumn;
                     column <= ProgramDates::kModifiedColumn; ++column) {
                    const int need =
                        fm.horizontalAdvance(widest[column - 1]) + 3 * fm.averageCharWidth();
                    if (header->sectionSize(column) < need)
                        header->resizeSection(column, need);
                }
            }
        return QObject::eventFilter(watched, event);
    }
};

bool endsWithExtension(const QString& path, const QString& extension) {
    return path.endsWith(u'.' + extension, Qt::CaseInsensitive);
}

} // namespace

QString FileType::filter() const {
    return QStringLiteral("%1 (*.%2)").arg(name, extension);
}

QString withTypeExtension(const QString& path, const QList<FileType>& types, int chosen) {
    if (path.isEmpty() || chosen < 0 || chosen >= types.size())
        return path;
    for (const FileType& t : types)
        if (endsWithExtension(path, t.extension))
            return path;
    return path + u'.' + types.at(chosen).extension;
}

void useProgramDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new ProgramDates(&dialog));
    // Room for whole names and whole dates: the dialog's own first size cuts
    // both.
    dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 460));
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        files->installEventFilter(new WholeColumns(files));
}

QString askFileToSave(QWidget* parent, const QString& title, const QString& folder,
                      const QList<FileType>& types) {
    if (types.isEmpty())
        return QString();
    QFileDialog dialog(parent, title, folder);
    useProgramDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileType& t : types)
        filters << t.filter();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // The dialog adds the chosen type's extension to a bare name itself, and
    // then asks before writing over a file of that name.
    dialog.setDefaultSuffix(types.first().extension);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &filters, &types](const QString& filter) {
                         const qsizetype i = filters.indexOf(filter);
                         if (i >= 0)
                             dialog.setDefaultSuffix(types.at(i).extension);
                     });
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString typed = dialog.selectedFiles().first();
        const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
        const QString path = withTypeExtension(typed, types, std::max(0, chosen));
        if (path == typed || !QFileInfo::exists(path))
            return path;
        // A name with a point of its own the dialog left alone: the
        // extension added here made it the name of a file already there.
        if (messageBox(QStringLiteral("Il file %1 esiste già.\nSostituirlo?")
                           .arg(QDir::toNativeSeparators(path)),
                       MessageIcon::Question, MessageButtons::YesNo, &dialog) == MessageResult::Yes)
            return path;
        dialog.selectFile(QFileInfo(typed).fileName());
    }
    return QString();
}

QString askFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter) {
    QFileDialog dialog(parent, title, folder, filter);
    useProgramDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace controls
