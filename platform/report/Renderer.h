#pragma once

// Turns a report into pages: QPictures recorded in report units (1/96 inch)
// from the top-left corner of the paper, one per page, handed over as each
// page is finished so that the first can be shown before the last row is read.
//
// Threads: run() may be called on any thread; it uses the report, its cursors
// and its print handlers, and nothing else.

#include "Report.h"

#include <QPicture>
#include <functional>
#include <memory>

namespace report {

class Renderer {
public:
    explicit Renderer(Report& report);
    ~Renderer();

    using PageSink = std::function<void(QPicture&&)>;
    // Produces the pages in order; returns false when stopRequested said yes
    // before the end (the pages handed over so far stay valid). Errors of the
    // cursors propagate as their exceptions.
    bool run(const PageSink& sink, const std::function<bool()>& stopRequested = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
