#pragma once

namespace orv {

// The Japanese locale and Qt's own Japanese texts (the standard buttons はい/いいえ/キャンセル, the
// file dialogs, input boxes, the text fields' context menu), from Qt's translations folder
// (Debian qt6-translations-l10n). False when that translation was not found: the program then
// runs with Qt's English captions.
bool useJapanese();

} // namespace orv
