// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace plexaroute {

// Gives the window its colours under any colour scheme. The window, its frames and options keep
// their white ground, and with it the dark text and light shades that read on white, also when the
// user's scheme is dark. The controls that draw their own ground (the file list with its header,
// the push buttons, the text boxes, the progress bar) follow the user's palette as a whole.
void PaintWindowColours(QWidget& window);

} // namespace plexaroute
