#pragma once
// The game store's SDK: initialisation, the user listener, the signed-in user and the store's own login
// screen. Every listener callback is posted to the main loop: it never runs inside the call that caused
// it. The signed-in user lasts for the process. The setting TILECARDS_STORE_TEST_USER (a nickname) names
// a user who is already signed in when the process starts. Access tokens are random, new for every
// sign-in, kept in memory only and never logged. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sdk {

struct QeltUser {
    std::string userId;  // the same for the same nickname
    std::string nick;
    std::string type;  // "qelt"
    std::string accessToken;
};

class QeltUserListener {
public:
    virtual ~QeltUserListener() = default;
    virtual void OnLoginSucceed(const QeltUser& user) = 0;
    virtual void OnLoginFailed(int code, const std::string& message) = 0;
    // Another account was signed in from the login screen; `user` is the new one.
    virtual void OnSwitchUser(const QeltUser& user) = 0;
};

class QeltV2InitListener {
public:
    virtual ~QeltV2InitListener() = default;
    virtual void OnSucceed() = 0;
    virtual void OnFailed(int code, const std::string& message) = 0;
};

struct QeltContext {
    static constexpr int SCREEN_LANDSCAPE = 0;
    static constexpr int SCREEN_PORTRAIT = 1;
};

// What the player chose on the login screen.
struct QeltLoginChoice {
    enum class Kind { SignIn, Cancel, SwitchAccount } kind = Kind::Cancel;
    std::string nickname;  // for SignIn and SwitchAccount
};

// The login screen, drawn by whoever installs it (the engine's interface, or a test's script). The SDK
// opens it and closes it; the screen reports the player's one choice through `choose`, at any later time.
class QeltLoginScreen {
public:
    virtual ~QeltLoginScreen() = default;
    // `signedInNick` is the nickname of the user signed in now, or empty.
    virtual void Open(const std::string& signedInNick, std::function<void(const QeltLoginChoice&)> choose) = 0;
    virtual void Close() = 0;
};

class QeltLogin {
public:
    // Failure codes passed to OnLoginFailed and OnFailed.
    static constexpr int ErrorCancelled = 1;
    static constexpr int ErrorInvalidNickname = 2;
    static constexpr int ErrorNotInitialised = 3;
    static constexpr int ErrorNoLoginScreen = 4;
    static constexpr int ErrorInvalidAppKey = 5;
    static constexpr int ErrorInvalidOrientation = 6;

    // Checks the game identifier (5 decimal digits) and the orientation at once; the outcome reaches the
    // listener in the next frame. Login needs an initialisation that succeeded.
    static void Init(const std::string& appKey, int orientation, std::shared_ptr<QeltV2InitListener> listener);
    static void SetUserListener(std::shared_ptr<QeltUserListener> listener);
    static std::optional<QeltUser> GetUser();
    // Opens the login screen (a second call while it is open does nothing). The choice reaches the user
    // listener: sign in -> OnLoginSucceed, switch account -> OnSwitchUser with the new user, cancel or an
    // invalid nickname -> OnLoginFailed. Without an initialisation or a screen, OnLoginFailed.
    static void Login();

    static void SetLoginScreen(std::shared_ptr<QeltLoginScreen> screen);
    // 1 to 24 characters, not blank, no control characters.
    static bool IsValidNickname(const std::string& nickname);
    // Forgets the initialisation, listeners, screen and user, and reads the test-user setting again (tests).
    static void Reset();
};

}  // namespace sdk
