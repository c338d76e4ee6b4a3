#include "PageList.h"

#include <QDebug>
#include <QDir>
#include <QList>
#include <QTemporaryFile>
#include <mutex>

namespace report {

struct PageList::Store {
    struct Entry {
        qint64 offset = 0;
        qint64 length = 0;
        QRect bounds; // set apart from the recorded data, so kept apart
    };

    mutable std::mutex mutex;
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/quarzola-pagine-XXXXXX")};
    bool onDisk = false;
    bool failed = false;
    qint64 end = 0;
    QList<Entry> entries;
    QList<QByteArray> held; // the pages themselves, when no file could be used

    qsizetype count() const {
        std::lock_guard lock(mutex);
        return entries.size();
    }

    void add(const QPicture& page) {
        const QByteArray data = QByteArray::fromRawData(page.data(), qsizetype(page.size()));
        std::lock_guard lock(mutex);
        if (!onDisk && !failed) {
            onDisk = file.open();
            failed = !onDisk;
            if (failed)
                qWarning().noquote() << "report: no temporary file for the pages, kept in memory:"
                                     << file.errorString();
        }
        Entry e{end, data.size(), page.boundingRect()};
        if (onDisk && file.seek(end) && file.write(data) == data.size()) {
            end += data.size();
        } else {
            if (onDisk)
                qWarning().noquote()
                    << "report: a page could not be written, kept in memory:" << file.errorString();
            e.offset = -1 - held.size();
            held.append(QByteArray(data.constData(), data.size()));
        }
        entries.append(e);
    }

    QPicture read(qsizetype index) const {
        QPicture page;
        std::lock_guard lock(mutex);
        if (index < 0 || index >= entries.size())
            return page;
        const Entry& e = entries.at(index);
        QByteArray data;
        if (e.offset < 0) {
            data = held.at(-1 - e.offset);
        } else {
            auto& f = const_cast<QTemporaryFile&>(file);
            if (!f.seek(e.offset))
                return page;
            data = f.read(e.length);
            if (data.size() != e.length)
                return page;
        }
        page.setData(data.constData(), uint(data.size()));
        page.setBoundingRect(e.bounds);
        return page;
    }
};

PageList::PageList() : m_store(std::make_shared<Store>()) {}

void PageList::append(const QPicture& page) {
    if (m_store->count() != m_count) {
        // Another copy added pages past ours: go on in a file of our own.
        auto own = std::make_shared<Store>();
        for (qsizetype i = 0; i < m_count; ++i)
            own->add(m_store->read(i));
        m_store = std::move(own);
    }
    m_store->add(page);
    ++m_count;
}

void PageList::clear() {
    m_store = std::make_shared<Store>();
    m_count = 0;
}

QPicture PageList::at(qsizetype index) const {
    if (index < 0 || index >= m_count)
        return QPicture();
    return m_store->read(index);
}

} // namespace report
