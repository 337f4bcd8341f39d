/*
 * Holds the volumes, clips and backend that the AudioSource components share. Sources register
 * here, and a volume change reaches them through syncAll, which has them recompute their voices'
 * parameters. A sound name is looked up among finished clips first, then among recipes, which are
 * read from the content directory on first need. A synthesized clip is kept, so later requests
 * share it.
 */
#include "platform/audio/Audio.h"

#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/content/ContentPath.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <filesystem>

namespace nr {

Audio::Audio(bool outputMuted) : outputMuted_(outputMuted) {
    auto recorder = std::make_unique<NullAudioBackend>();
    // Taken before the move, since backend_ becomes the owner and `recorder` is null afterwards.
    recorder_ = recorder.get();
    backend_ = std::move(recorder);
}

Audio::~Audio() = default;

void Audio::setMasterVolume(float v) {
    masterVolume_ = std::clamp(v, 0.0f, 1.0f);
    syncAll();
}

void Audio::setVolumes(float master, float music, float effects) {
    mixMaster_ = std::clamp(master, 0.0f, 1.0f);
    music_ = std::clamp(music, 0.0f, 1.0f);
    effects_ = std::clamp(effects, 0.0f, 1.0f);
    syncAll();
}

void Audio::syncAll() {
    // Walks a copy, so the loop stays valid if sources_ changes meanwhile.
    for (AudioSource* s : std::vector<AudioSource*>(sources_)) s->syncVoices();
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    // This destroys the old backend, so recorder_ must be renewed right after it or it could point
    // at a freed recorder.
    backend_ = std::move(backend);
    recorder_ = dynamic_cast<NullAudioBackend*>(backend_.get());
}

void Audio::addSource(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void Audio::removeSource(AudioSource* s) {
    std::erase(sources_, s);
}

void Audio::loadRecipes() {
    if (recipesLoaded_) return;
    // Set before reading, so a missing directory or a bad file is not tried again on later calls.
    recipesLoaded_ = true;
    std::filesystem::path dir = contentDir() / "sounds";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified and the first file to claim a name keeps it; sorting makes
    // the winner predictable.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::string error;
        auto j = readJsonFile(f, error);
        std::optional<SoundRecipe> r;
        if (j) r = SoundRecipe::fromJson(*j, error);
        if (!r) {
            logError("sound recipe {}: {}", f.filename().string(), error);
            continue;
        }
        if (r->name.empty()) r->name = f.stem().string();
        // Recipes added in code win over files of the same name.
        recipes_.try_emplace(r->name, std::move(*r));
    }
}

// Finished clips are checked first, so one given to addClip hides a recipe of the same name.
std::shared_ptr<const AudioClip> Audio::clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    loadRecipes();
    auto r = recipes_.find(name);
    if (r == recipes_.end()) return nullptr;
    auto c = std::make_shared<const AudioClip>(r->second.synthesize());
    clips_.insert_or_assign(std::string(name), c);
    return c;
}

bool Audio::hasClip(std::string_view name) {
    loadRecipes();
    return clips_.count(name) > 0 || recipes_.count(name) > 0;
}

std::vector<std::string> Audio::clipNames() {
    loadRecipes();
    std::vector<std::string> out;
    for (auto& [n, _] : clips_) out.push_back(n);
    for (auto& [n, _] : recipes_)
        if (!clips_.count(n)) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

void Audio::addClip(AudioClip c) {
    std::string name = c.name;
    clips_.insert_or_assign(std::move(name), std::make_shared<const AudioClip>(std::move(c)));
}

void Audio::addRecipe(SoundRecipe recipe) {
    // With the files already loaded, this recipe replaces one of the same name. Erasing the
    // finished clip makes the next clip() call synthesize the new recipe, while voices playing the
    // old clip hold their own reference to it.
    loadRecipes();
    clips_.erase(recipe.name);
    std::string name = recipe.name;
    recipes_.insert_or_assign(std::move(name), std::move(recipe));
}

void Audio::synthesizeAll() {
    // clipNames() returns a separate list, so clip() can insert into clips_ during the loop.
    for (const std::string& n : clipNames()) clip(n);
}

// The clip is looked up before the object is created, so an unknown name leaves nothing behind in
// the scene.
void Audio::playClipAtPoint(std::string_view name, Vec3 position, float volume) {
    std::shared_ptr<const AudioClip> c = clip(name);
    if (!c) {
        logError("audio: PlayClipAtPoint: no clip '{}'", name);
        return;
    }
    SceneObject* o = Engine::current().scene().createObject("One shot audio");
    o->setPosition(position);
    auto* s = o->addComponent<AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 1;
    s->playOneShot(name, volume);
    // The delay is the length at normal pitch: 22050 samples at 44100 per second give 0.5 seconds.
    Component::destroy(o, c->length());
}

}  // namespace nr
