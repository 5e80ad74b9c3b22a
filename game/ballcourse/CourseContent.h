// The course's content as data: the 17 hand-made levels, the chunk tier lists, the black
// chunks, the finish line and the diamond, read from assets/course/ and checked entry by
// entry. Each becomes an object template that the level manager places.
#pragma once
#include <filesystem>
#include <vector>

#include "engine/core/ObjectTemplate.h"

namespace eng {
class Content;
}

namespace ballcourse {

inline constexpr int kHandMadeLevels = 17;
// The screen canvas that the counting targets' fill bars are laid out on.
inline constexpr const char* kCourseCanvasName = "CourseCanvas";

struct CourseContent {
    std::vector<eng::ObjectTemplate> levels;  // 0 to 16, each with a direct child tagged "Finish"
    std::vector<eng::ObjectTemplate> CTier1, CTier2, CTier3;
    std::vector<eng::ObjectTemplate> Blacks;  // entry 0 is never placed
    eng::ObjectTemplate finishLine;
    eng::ObjectTemplate diaP;
};

// Reads and checks every file; a bad one throws std::runtime_error with one line naming the
// file, the entry and the problem ("assets/course/level03.json: pieces[4].size: ...").
CourseContent LoadCourseContent(const std::filesystem::path& assets);

// The pictures the course's pieces draw (the counting targets' bars).
void RegisterCoursePieceLooks(eng::Content& content);

}  // namespace ballcourse
