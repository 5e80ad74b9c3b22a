// The course's own pictures (the diamond, the hand of the hint) and clips (a shot, a hit, a
// gem, the crash, the finish), registered with the engine's content.
#pragma once

namespace eng {
class Content;
}

namespace ballcourse {
void RegisterBallCourseLooks(eng::Content& content);
}
