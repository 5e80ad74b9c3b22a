// The content folder the tests read (the source tree's), and its shape templates read once.
#pragma once
#include <filesystem>
#include <vector>

#include "game/stackrise/ShapeTemplates.h"

inline std::filesystem::path TestAssets() { return STACKRISE_ASSET_DIR; }

inline const std::vector<ShapeTemplate>& ShippedShapes() {
    static const std::vector<ShapeTemplate> shapes = ShapeTemplates::Load(TestAssets() / ShapeTemplates::kFileName);
    return shapes;
}
