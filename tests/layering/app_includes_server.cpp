// Must not compile: the server replays games with the app; the app knows nothing of it.
#include "server/Service.h"
