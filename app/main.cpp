// stackrise: the block-shape puzzle and its sibling games. See README.md for the options.
#include "app/Host.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    app::Options options;
    if (auto code = app::ParseOptions(argc, argv, options)) return *code;
    return app::RunGame(options);
}
