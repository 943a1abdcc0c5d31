#pragma once

namespace app {
/// The program: parses the command line and runs the game (window or headless).
int Main(int argc, char** argv);
}  // namespace app
