#include "game/flow/RemoteMatch.h"

namespace rd {

Ref<RemoteMatch> RemoteMatch::instance;

}  // namespace rd
