#pragma once

// The preview hook: reports ask for a preview here, and the program installs
// the window that shows it (the report layer itself has none).

#include <QString>
#include <functional>

namespace report {

class PageProducer;
class Report;

// Shows the pages of a running production and returns when the user is done
// with them. Called on the UI thread.
using PreviewHandler = std::function<void(PageProducer&)>;

// Installs the handler for every later preview; returns the one in place.
PreviewHandler setPreviewHandler(PreviewHandler handler);

// Starts producing the report's pages, hands them to the installed handler,
// and returns once it has returned and production has stopped, so the caller
// may close the report's data at once. Without a handler the pages are made
// and dropped. Returns the number of pages made; a failure of the rows is
// written to the log and into *error (left empty when production ended well
// or was stopped).
int previewModal(Report& report, QString* error = nullptr);

} // namespace report
