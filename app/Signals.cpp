#include "Signals.h"

#include "Master.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

int g_pipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds an end on its way.
    if (::write(g_pipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

void endProgram() {
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (frmMaster)
        frmMaster->endBySignal();
    else
        QCoreApplication::quit();
}

bool ensurePipe() {
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &endProgram);
    return true;
}

} // namespace

void installTerminationHandler() {
    if (!QCoreApplication::instance() || !ensurePipe())
        return;
    for (const int sig : {SIGTERM, SIGINT}) {
        struct sigaction current = {};
        if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == &onTerminationSignal)
            continue;
        struct sigaction action = {};
        action.sa_handler = &onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
}

} // namespace app
