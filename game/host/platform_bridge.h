// The calls the game makes into the host application, and the one it answers itself. Each is a
// plain exported function that hands one HostCall to the current host; all return at once.
#pragma once

extern "C" {
void setWindowSize(float width, float height);
void onSceneEnter(int screen);
void rankingShowLeaderBoard(int board);
void rankingReportScore(long long score, int stage);
void launchWebView(const char* page);
void launchTwitterWithMessage(const char* message);
void showReviewPopup();
void reportFlurryWithGameCount(int count);
void reportFlurryWithEvent(const char* name);
void showInterstitialAdWithCount(int count);
void showInterstitialAdEveryTime();
void showExitAd();
// Offered to the host but never called by the game itself.
void showWallAd();
void addWebViewJNI(const char* page);
void closeWebViewJNI();
void launchTwitter(int stage, long long score, const char* message);
void launchTwitterWithImage(const char* message, const char* imagePath);
void showFelloLocalNotification(const char* message, int seconds, const char* key);
void cancelFelloLocalNotification(const char* key);
// Answered without the host: always true.
bool getIsNeedToDisplay();
}

// Screen codes passed to onSceneEnter.
enum ScreenCode : int {
    SCREEN_PLAY = 0,
    SCREEN_TITLE = 1,
    SCREEN_RESULT = 2,
    SCREEN_HELP = 3,
    SCREEN_OVERLAY = 4,
    SCREEN_STAGE_SELECT = 5,
    SCREEN_SETTINGS = 6,  // the settings page, over the title
};
