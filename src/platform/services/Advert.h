#pragma once
// Advert service: the game's two store pages (rate this game, more games), read from
// content/services.json. Only https:// addresses are opened, and never through a shell: windowed,
// through the opener the window layer installs; headless, the request is only logged.

#include <functional>
#include <string>
#include <utility>

namespace nr {

class Advert {
  public:
    using Opener = std::function<bool(const std::string& url)>;

    /// No addresses; openRatePage and openMoreGames only warn until load() succeeds.
    Advert() = default;
    /// Loads contentDir/services.json.
    explicit Advert(const std::string& contentDir);

    /// Reads {"rateUrl": "...", "moreGamesUrl": "..."} from a JSON file (comments allowed). Problems are
    /// logged naming the file and key; an address that is not https:// is dropped. False on any problem.
    bool load(const std::string& file);

    /// Installs the platform's URL opener (the window layer); an empty one means headless.
    void setOpener(Opener opener) { opener_ = std::move(opener); }

    /// Opens url when it is an https:// address with a host and no blanks or control characters;
    /// anything else is refused with a console warning. Headless it logs "advert: would open <url>".
    bool openUrl(const std::string& url);
    /// Opens the rate-this-game page.
    void openRatePage();
    /// Opens the more-games page.
    void openMoreGames();

    /// True when url is an address openUrl accepts.
    static bool isOpenable(const std::string& url);

    /// The configured rate-this-game and more-games addresses (empty when not configured).
    const std::string& rateUrl() const { return rateUrl_; }
    const std::string& moreGamesUrl() const { return moreGamesUrl_; }
    /// The last address handed on (opened, or logged when headless); empty if none.
    const std::string& lastOpened() const { return lastOpened_; }

  private:
    void openConfigured(const std::string& url, const char* key);

    std::string rateUrl_;
    std::string moreGamesUrl_;
    std::string lastOpened_;
    std::string source_;
    Opener opener_;
};

}  // namespace nr
