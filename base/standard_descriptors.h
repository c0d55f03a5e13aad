// SPDX-License-Identifier: MIT
#pragma once

namespace plexaroute {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is closed, so that no file
// the program opens later takes one of them: a temporary file opened as descriptor 1 would receive
// the lines meant for standard output. A filled descriptor is opened the wrong way round (standard
// input for writing, standard output and error for reading), so that reading or writing it still
// fails with "Bad file descriptor", as it would have while closed. Call it first thing in main().
void FillClosedStandardDescriptors();

} // namespace plexaroute
