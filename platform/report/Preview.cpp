#include "Preview.h"

#include "PageProducer.h"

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
    PageProducer producer(report);
    producer.start();
    if (const PreviewHandler& handler = handlerSlot())
        handler(producer);
    else
        producer.wait();
    producer.stop();
    if (error)
        *error = producer.errorText();
    return producer.pageCount();
}

} // namespace report
