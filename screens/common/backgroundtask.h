#pragma once

// Runs a request of the maker's site off the window thread, with a progress dialog whose Cancel
// stops it: the window keeps painting, and a site that never answers holds nobody.

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QWidget;

namespace orv
{

// Shows a modal busy dialog with `text` and a Cancel button while `work` runs on a thread of
// its own. `work` is given a flag that becomes true on Cancel; it should stop soon after (an
// HTTPS request stops through its progress callback). Returns false when cancelled.
bool runInBackground(QWidget *parent, const QString &text,
                     const std::function<void(const std::atomic<bool> &cancelled)> &work);

} // namespace orv
