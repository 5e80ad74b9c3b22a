// Must not compile: the server's stores and web server are not the app's to use.
#include <hiredis/hiredis.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sodium.h>
