// SPDX-License-Identifier: MIT
#pragma once

namespace plexaroute {

// Prepares libxml2 once per process, before any thread parses: initialises the library and
// installs an external-entity loader that refuses everything (no file, no network), and keeps
// libxml2 from printing on standard error.
// Safe to call from any thread, any number of times.
void EnsureXmlLibraryReady();

} // namespace plexaroute
