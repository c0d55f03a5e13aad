// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/xmlerror.h>

namespace plexaroute {

// Prepares libxml2 once per process, before any thread parses: initialises the library and
// installs an external-entity loader that refuses everything (no file, no network), and keeps
// libxml2 from printing on standard error.
// Safe to call from any thread, any number of times.
void EnsureXmlLibraryReady();

// Routes the errors libxml2 raises outside a parser (the encoding converters') on this thread to
// `route`, or nowhere when it is null, for as long as it lives.
class ThreadErrorRoute
{
public:
    ThreadErrorRoute(void* context, xmlStructuredErrorFunc route)
        : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(context, route);
    }
    ~ThreadErrorRoute() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }
    ThreadErrorRoute(const ThreadErrorRoute&) = delete;
    ThreadErrorRoute& operator=(const ThreadErrorRoute&) = delete;

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

} // namespace plexaroute
