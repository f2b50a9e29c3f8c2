// The virtual camera's default picture: a moving synthetic scene.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

// Renders frame number `frame` of the scene as width x height RGB24 pixels
// (red, green, blue bytes), at full exposure.
void RenderScene(std::span<std::uint8_t> rgb, int width, int height, std::uint64_t frame);

}  // namespace sim
