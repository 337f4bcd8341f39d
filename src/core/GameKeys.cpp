// Placeholder translation unit until the game's behaviours arrive.
namespace nr::game {}
