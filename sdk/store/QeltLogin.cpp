/*
 * Keeps the store's login state in one process-wide object and runs the login through a
 * replaceable screen. Login opens the screen under a new session number; the screen's choice is
 * posted to the main loop, where Choose closes the screen, signs the user in and tells the
 * listener. Init must have succeeded and a screen must be set before Login can open anything. The
 * test user is read lazily, by whichever of Init, GetUser and Login comes first.
 */
#include "sdk/store/QeltLogin.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "sdk/Tokens.h"

namespace sdk {
namespace {

constexpr const char* TestUserSetting = "TILECARDS_STORE_TEST_USER";

struct StoreState {
    bool initialised = false;
    bool testUserRead = false;
    bool screenOpen = false;
    int screenSession = 0;  // tells a late choice of an earlier opening from the current one
    std::shared_ptr<QeltUserListener> userListener;
    std::shared_ptr<QeltLoginScreen> screen;
    std::optional<QeltUser> user;
};

StoreState& S() {
    static StoreState s;
    return s;
}

// The id is "qelt" plus the first 16 hex digits of a hash of the nickname, 20 characters in all,
// so it stays the same across runs. The token is drawn anew each time, so signing in again with
// the same nickname replaces it.
QeltUser SignIn(const std::string& nick) {
    QeltUser user{"qelt" + Sha256Hex("qelt-user:" + nick).substr(0, 16), nick, "qelt", RandomHex(32)};
    S().user = user;
    return user;
}

void EnsureTestUser() {
    auto& s = S();
    if (s.testUserRead) return;
    // Set before the setting is examined, so that an invalid nickname is warned about once and not
    // on every GetUser.
    s.testUserRead = true;
    auto nick = engine::Settings::Get(TestUserSetting);
    if (!nick) return;
    if (!QeltLogin::IsValidNickname(*nick)) {
        engine::Log::Warning(std::string("Store SDK: the setting ") + TestUserSetting +
                             " is not a valid nickname (1 to 24 characters, no control characters); nobody is signed in");
        return;
    }
    SignIn(*nick);
}

// The listener is looked up when the task runs, not when it is posted: one set in between receives
// the call, and with none set the call is dropped.
void PostToUserListener(std::function<void(QeltUserListener&)> call) {
    engine::Engine::Post([call = std::move(call)] {
        if (auto listener = S().userListener) call(*listener);
    });
}

void PostLoginFailed(int code, std::string message) {
    PostToUserListener([code, message = std::move(message)](QeltUserListener& l) { l.OnLoginFailed(code, message); });
}

// Runs on the main loop, a frame after the screen reported the choice.
void Choose(int session, const QeltLoginChoice& choice) {
    auto& s = S();
    // Drops a choice whose opening is over. If opening 1 was closed by SetLoginScreen and Login
    // has since started opening 2, a late choice from 1 fails the session test.
    if (!s.screenOpen || session != s.screenSession) return;
    // Cleared before the listener is told, so that the listener may call Login again from its
    // callback.
    s.screenOpen = false;
    if (s.screen) s.screen->Close();
    // The local copy keeps the listener alive even if its callback installs another one.
    auto listener = s.userListener;
    if (choice.kind == QeltLoginChoice::Kind::Cancel) {
        if (listener) listener->OnLoginFailed(QeltLogin::ErrorCancelled, "the player cancelled the login");
        return;
    }
    if (!QeltLogin::IsValidNickname(choice.nickname)) {
        if (listener) listener->OnLoginFailed(QeltLogin::ErrorInvalidNickname, "the nickname is not valid");
        return;
    }
    QeltUser user = SignIn(choice.nickname);
    if (!listener) return;
    if (choice.kind == QeltLoginChoice::Kind::SwitchAccount) {
        listener->OnSwitchUser(user);
    } else {
        listener->OnLoginSucceed(user);
    }
}

}  // namespace

// `initialised` is set at once, so Login may follow directly without waiting for the listener. A
// later Init with bad arguments clears it again. If both arguments are wrong, only the identifier
// is reported.
void QeltLogin::Init(const std::string& appKey, int orientation, std::shared_ptr<QeltV2InitListener> listener) {
    EnsureTestUser();
    bool keyOk = appKey.size() == 5 && std::all_of(appKey.begin(), appKey.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool orientationOk = orientation == QeltContext::SCREEN_LANDSCAPE || orientation == QeltContext::SCREEN_PORTRAIT;
    S().initialised = keyOk && orientationOk;
    engine::Engine::Post([listener = std::move(listener), keyOk, orientationOk] {
        if (!listener) return;
        if (!keyOk) {
            listener->OnFailed(ErrorInvalidAppKey, "the game identifier is not 5 decimal digits");
        } else if (!orientationOk) {
            listener->OnFailed(ErrorInvalidOrientation, "the orientation is neither landscape nor portrait");
        } else {
            listener->OnSucceed();
        }
    });
}

void QeltLogin::SetUserListener(std::shared_ptr<QeltUserListener> listener) { S().userListener = std::move(listener); }

std::optional<QeltUser> QeltLogin::GetUser() {
    EnsureTestUser();
    return S().user;
}

void QeltLogin::Login() {
    auto& s = S();
    EnsureTestUser();
    if (s.screenOpen) return;
    if (!s.initialised) return PostLoginFailed(ErrorNotInitialised, "the store SDK is not initialised");
    if (!s.screen) return PostLoginFailed(ErrorNoLoginScreen, "the login screen is not available");
    // The flag and the session number must be set before Open, because a screen may report its
    // choice from inside Open. Posting the choice keeps Choose from closing the screen while it is
    // still opening.
    s.screenOpen = true;
    int session = ++s.screenSession;
    s.screen->Open(s.user ? s.user->nick : std::string(), [session](const QeltLoginChoice& choice) {
        engine::Engine::Post([session, choice] { Choose(session, choice); });
    });
}

// A null screen is allowed; Login then fails with ErrorNoLoginScreen.
void QeltLogin::SetLoginScreen(std::shared_ptr<QeltLoginScreen> screen) {
    auto& s = S();
    if (s.screenOpen) {
        // The open screen goes away unanswered: its login ends as cancelled.
        if (s.screen) s.screen->Close();
        s.screenOpen = false;
        PostLoginFailed(ErrorCancelled, "the login screen was closed");
    }
    s.screen = std::move(screen);
}

bool QeltLogin::IsValidNickname(const std::string& nickname) {
    size_t characters = 0;
    bool blank = true;
    // Bytes are read as unsigned, since a signed char would make those from 0x80 up negative and
    // fail the control character test. Only bytes that begin a UTF-8 character are counted: "Zoë"
    // has 4 bytes but 3 characters.
    for (unsigned char c : nickname) {
        if (c < 0x20 || c == 0x7f) return false;
        if ((c & 0xC0) != 0x80) ++characters;  // not a continuation byte
        if (c != ' ') blank = false;
    }
    return characters >= 1 && characters <= 24 && !blank;
}

void QeltLogin::Reset() { S() = StoreState{}; }

}  // namespace sdk
