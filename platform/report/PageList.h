#pragma once

// The pages of a document, kept in a temporary file: each page is written as
// soon as it is added and read back when asked for, so only where each page
// lies in the file stays in memory. A listing of a year of lots runs to tens
// of thousands of pages of about a hundred kilobytes each; held as pictures
// they took gigabytes.
//
// Copies share the file and are cheap. A copy sees the pages there were when
// it was made; pages added to one copy are not seen by the others (a copy
// that falls behind and is added to copies its pages into a file of its own).
//
// Threads: one thread may add pages while others read the pages already
// added, through copies or the same list; a list is not to be assigned while
// another thread uses it. When no temporary file can be made, the pages are
// kept in memory.

#include <QPicture>
#include <memory>

namespace report {

class PageList {
public:
    PageList();

    qsizetype size() const { return m_count; }
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    void append(const QPicture& page);
    void clear();

    // 0-based; a null picture out of range. Each call reads the page back.
    QPicture at(qsizetype index) const;
    QPicture operator[](qsizetype index) const { return at(index); }
    QPicture value(qsizetype index) const { return at(index); }
    QPicture first() const { return at(0); }

    class const_iterator {
    public:
        const_iterator(const PageList* list, qsizetype index) : m_list(list), m_index(index) {}
        QPicture operator*() const { return m_list->at(m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_index == o.m_index; }

    private:
        const PageList* m_list;
        qsizetype m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }

    struct Store;

private:
    std::shared_ptr<Store> m_store;
    qsizetype m_count = 0;
};

} // namespace report
