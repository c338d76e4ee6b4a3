#pragma once

// Stands in for the preview while it lives: waits for every page of the
// report shown and keeps what each page drew, so a test reads the printout.

#include "PageText.h"
#include "report/PageProducer.h"
#include "report/Preview.h"

#include <QStringList>

struct PageCatcher {
    int previews = 0;
    QList<PageText> pages;
    report::PreviewHandler previous;

    PageCatcher() {
        previous = report::setPreviewHandler([this](report::PageProducer& producer) {
            producer.wait();
            ++previews;
            pages.clear();
            for (const QPicture& p : producer.document().pages)
                pages.append(readPage(p));
        });
    }
    ~PageCatcher() { report::setPreviewHandler(previous); }
    PageCatcher(const PageCatcher&) = delete;
    PageCatcher& operator=(const PageCatcher&) = delete;

    // Every text of every page, in drawing order.
    QStringList strings() const {
        QStringList all;
        for (const PageText& p : pages)
            all << p.strings();
        return all;
    }

    // The texts printed at a left edge (report units from the paper's edge),
    // headings left out.
    QStringList column(qreal x, const QString& heading) const {
        QStringList out;
        for (const PageText& p : pages)
            for (const DrawnText& t : p.texts)
                if (qFuzzyCompare(t.at.x(), x) && t.text != heading)
                    out << t.text;
        return out;
    }
};
