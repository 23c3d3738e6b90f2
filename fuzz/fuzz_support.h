// What the fuzz targets share: the engine started headless once per process,
// the input handed to the engine as an asset held in memory (so it goes
// through the file layer's reading path and caps, as a real asset does), and
// a few drawn frames with everything a run cached dropped afterwards, so
// that a long run's memory stays flat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace eng {
class Node;
}

namespace fuzz {

// Once per process; later calls do nothing.
void startEngine();
// The assets are exactly these files (name -> bytes), nothing from disk.
void useAssets(std::map<std::string, std::string> files);
std::string bytes(const std::uint8_t* data, std::size_t size);
// Shows `node` (may be null) in a fresh scene for `frames` drawn frames,
// then drops the scene, the textures and the autoreleased objects.
void play(eng::Node* node, int frames);

}  // namespace fuzz
