// The web requests' transport: libcurl on one worker thread (a multi handle, so requests run
// side by side), behind the engine's HttpClient.
//
// Every request is a GET over http or https only, with no redirects followed. Certificates are
// checked as libcurl does by default (that is never switched off); plain http is allowed only to
// this machine's own addresses, checked against the address actually connected to. A client
// restricted to loopback refuses any other host before a name is even looked up.
#pragma once

#include <memory>

#include "platform/http.h"

namespace plat::curl {

std::unique_ptr<HttpClient> makeCurlHttp();

}  // namespace plat::curl
