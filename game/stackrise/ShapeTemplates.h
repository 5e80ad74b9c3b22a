// The shape templates of the block-shape puzzle as content: assets/shapes.json lists every
// template's index and cells [x, z] on the unit grid. The scene builder loads them and makes
// one offer object per template. A file that breaks a rule the game relies on is refused
// with one message naming the file, the entry and the fault.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

struct ShapeTemplate {
    int index = 0;
    std::string name;                      // for people reading the file
    std::vector<std::array<int, 2>> cells;  // [x, z], x = column, z = row
};

class ShapeTemplates {
public:
    static constexpr int kCount = 35;
    static constexpr const char* kFileName = "shapes.json";

    // Reads and checks a file; throws std::runtime_error naming the file, the entry and what
    // is wrong. The result is in index order.
    static std::vector<ShapeTemplate> Load(const std::filesystem::path& file);
    // The same rules over text already read (name is what messages call it).
    static std::vector<ShapeTemplate> Parse(const std::string& text, const std::string& name);
};
