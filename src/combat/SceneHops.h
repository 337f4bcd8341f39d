#pragma once
// The restart and home buttons of the combat and set-up scenes.

namespace nr {

/// Build index of the scene the home buttons return to (the main menu).
inline constexpr int kHomeSceneIndex = 1;

/// Loads the active scene again, by its build index.
void restartActiveScene();
/// Loads the scene at kHomeSceneIndex.
void loadHomeScene();

}  // namespace nr
