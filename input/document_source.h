// SPDX-License-Identifier: MIT
#pragma once

#include "input_source.h"

#include <memory>
#include <string>

namespace plexaroute {

// Opens the document the regular file at `path` holds: the file itself, or, when its content starts
// as a ZIP archive does, the archive's KML document (see KmzEntrySource), whatever the file is
// called. Throws InputFailure with the reason when neither can be read, and for a file named .kmz
// that starts neither as an archive nor as XML.
std::unique_ptr<InputSource> OpenDocumentFile(const std::string& path);

// The same for an open descriptor (standard input), not owned: one that cannot seek (a pipe) is
// kept in a temporary file as it is read, so that the document can be read again, and is kept
// whole before an archive is opened.
std::unique_ptr<InputSource> OpenDocumentStream(int descriptor);

} // namespace plexaroute
