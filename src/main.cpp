// The vornack program: for now an engine-only scene (a coloured background and a few moving
// boxes) in a window, or headless for a given number of frames.
#include <engine/Actions.h>
#include <engine/Application.h>
#include <engine/Director.h>
#include <engine/Layer.h>
#include <engine/Log.h>
#include <engine/Platform.h>
#include <engine/Scene.h>
#include <engine/View.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace engine;

class PlaceholderApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        View* view = director->getOpenGLView();
        if (!view) {
            view = new View("Game");
            director->setOpenGLView(view);
        }
        director->setAnimationInterval(1.0 / 60.0);
        const Size frame = view->getFrameSize();
        const bool portrait = frame.width < frame.height;
        director->setContentScaleFactor(2.0f);
        view->setDesignResolutionSize(portrait ? 320.0f : 480.0f, portrait ? 480.0f : 320.0f,
                                      ResolutionPolicy::FixedWidth);

        const Size win = director->getWinSize();
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(96, 168, 232, 255)));
        const Color4B colours[] = {{240, 200, 64, 255}, {232, 96, 80, 255}, {96, 200, 120, 255}, {250, 250, 250, 255}};
        const float box = 24.0f;
        const float travel = win.width - box - 16.0f;
        for (int i = 0; i < 4; ++i) {
            LayerColor* node = LayerColor::create(colours[i], box, box);
            node->setPosition(8.0f, win.height * (0.25f + 0.15f * static_cast<float>(i)));
            const float seconds = 1.0f + 0.4f * static_cast<float>(i);
            node->runAction(RepeatForever::create(Sequence::create(
                {MoveBy::create(seconds, Vec2(travel, 0)), MoveBy::create(seconds, Vec2(-travel, 0))})));
            scene->addChild(node, 1);
        }
        director->runWithScene(scene);
        return true;
    }

    void applicationDidEnterBackground() override {
        Director::getInstance()->pause();
        Director::getInstance()->stopAnimation();
    }

    void applicationWillEnterForeground() override {
        Director::getInstance()->resume();
        Director::getInstance()->startAnimation();
    }
};

void printUsage() {
    std::printf(
        "usage: vornack [--headless] [--frames N]\n"
        "  --headless  run without a window (also chosen when there is no display)\n"
        "  --frames N  stop after N frames (headless default 600; a window runs until closed)\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            frames = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || frames < 0 || frames > 100000000) {
                std::fprintf(stderr, "vornack: --frames needs a count from 0 to 100000000, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        } else {
            std::fprintf(stderr, "vornack: unknown argument \"%s\"\n", argv[i]);
            printUsage();
            return 2;
        }
    }

    PlaceholderApplication app;
    if (headless || !isDisplayAvailable()) {
        HeadlessPlatform platform(app);
        if (!platform.launch()) return 1;
        platform.stepFrames(static_cast<unsigned>(frames < 0 ? 600 : frames));
        ENGINE_LOG_INFO("main", "headless run of %u frames finished", platform.getFrameCount());
        return 0;
    }
    WindowOptions options;
    options.maxFrames = static_cast<unsigned>(frames < 0 ? 0 : frames);
    return runWindowLoop(app, options);
}
