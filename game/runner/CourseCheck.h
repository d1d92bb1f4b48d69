// CourseCheck — a content check of the runner levels under a folder: an error for each course its
// runner can never finish. A runner on a spline must pass through the finish platform's trigger
// volume somewhere along the path (a path that climbs away, is scaled to nothing or stops short
// never does), a runner that runs straight ahead must be headed into it, and either must get there
// within an hour at its speed. A runner the player steers (a joystick) can go anywhere and passes.
#pragma once

#include <string>
#include <vector>

namespace rd {

class Runtime;

// Level files are the .json files in a "levels" folder under dir (content-relative or absolute).
std::vector<std::string> courseErrors(Runtime& rt, const std::string& dir);

}  // namespace rd
