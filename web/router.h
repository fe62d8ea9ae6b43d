// router.h: the site's addresses: which page, or which step of the entry form
// (form_flow.h), answers each request, the headers every page carries, and the
// pages of the requests that fail.
//
// Public pages: "/" and the files of pages.h, each as the pool is now (a view
// whose pool could not be read when the provider gives none). Private pages,
// never cached: "/enter", the steps of a form "/enter/TOKEN?step=N" and
// "/mine/TOKEN".
#pragma once

#include "web/form_flow.h"
#include "web/server.h"

namespace httplib {
class Server;
}

namespace web {

// Routes every address of the site on `server` to pages of `provider`'s view
// and to `form`, which must outlive the server's serving.
void InstallRoutes(httplib::Server& server, ViewProvider provider, FormFlow& form);

}  // namespace web
