#include "Preview.h"

#include "PageProducer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

static PreviewHandler& handlerSlot() {
    static PreviewHandler handler;
    return handler;
}

PreviewHandler setPreviewHandler(PreviewHandler handler) {
    PreviewHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

int previewModal(Report& report, QString* error) {
    int pages = 0;
    {
        PageProducer producer(report);
        producer.start();
        if (const PreviewHandler& handler = handlerSlot())
            handler(producer);
        else
            producer.wait();
        producer.stop();
        if (error)
            *error = producer.errorText();
        pages = producer.pageCount();
    }
#if defined(__GLIBC__)
    // What drawing the pages took is handed back to the system, not kept in
    // the heap until the program ends.
    malloc_trim(0);
#endif
    return pages;
}

} // namespace report
