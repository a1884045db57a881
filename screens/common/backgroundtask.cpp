#include "screens/common/backgroundtask.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

namespace orv
{

bool runInBackground(QWidget *parent, const QString &text,
                     const std::function<void(const std::atomic<bool> &cancelled)> &work)
{
    std::atomic<bool> cancelled{false}, done{false};
    QProgressDialog progress(text, QStringLiteral("キャンセル"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("fmBackgroundProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    QEventLoop loop;
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    std::thread worker([&] {
        work(cancelled);
        done = true;
    });
    poll.start(20);
    if (!done)
        loop.exec();
    poll.stop();
    // Closing the dialog emits canceled() too: only the user's Cancel counts.
    QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
    const bool finished = !cancelled;
    // After Cancel the request ends at its next progress call; the dialog is gone by then.
    progress.close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker.join();
    QApplication::restoreOverrideCursor();
    return finished;
}

} // namespace orv
