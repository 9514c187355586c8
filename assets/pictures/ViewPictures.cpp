#include "ViewPictures.h"

#include <algorithm>

#include "DitherSearch.h"
#include "PanelColours.h"
#include "Pictures.h"

namespace art {

std::vector<ViewPictureEntry> viewPictureTable() {
    std::vector<ViewPictureEntry> table = {{"space.pcx", makeSpaceView}};
    // race is captured by value: the drawing runs after this loop variable has gone.
    for (int race = 1; race <= 7; ++race)
        table.push_back({"ship" + std::to_string(race) + ".pcx", [race] { return makeShip(race); }});
    table.push_back({"exp.pcx", [] { return makeExplosion(1); }});
    table.push_back({"exp2.pcx", [] { return makeExplosion(2); }});
    table.push_back({"base.pcx", makeStarBase});
    table.push_back({"PLANET1.PCX", makeDesertPlanet});
    table.push_back({"PLANET2.PCX", makeRingedPlanet});
    table.push_back({"ANCIENT.PCX", makeDerelict});
    return table;
}

namespace {

// With one table for fourteen pictures, each has fewer colours of its own than it would alone.
// The error diffusion gives a first grain round each pixel's true value; the search then moves
// pixels to whichever entry brings the picture, blurred as the eye blurs a grain, nearest its
// drawing, so gradients and glows come out as a fine even grain instead of bands. A hard edge
// smears no further than 16 display units in the first step.
constexpr float kSharedDither = 0.9f;
constexpr float kSharedEdge = 16.0f;

// Rounds in which the pictures are given their shares of the table, each judged after a short
// search; the table of the best round then gets the full search.
constexpr int kBalanceRounds = 2;
constexpr int kBalancePasses = 2;
constexpr int kFinalPasses = 8;

std::vector<int> usableEntries(const PalettePlan& plan) {
    std::vector<int> usable;
    for (int i = 0; i < 256; ++i)
        if (plan.fixed[i] && plan.artMayUse[i]) usable.push_back(i);
    return usable;
}

// Every picture in the table `plan`, dithered and searched for `passes` passes, with its error.
struct Dithered {
    std::vector<Indexed> pictures;
    std::vector<float> error;
    float worst = 0;
};

void search(const std::vector<ViewPicture>& drawn, const PalettePlan& plan, Dithered& dithered, int passes) {
    const NearestEntry nearest(dithered.pictures.front().palette, usableEntries(plan));
    const int count = static_cast<int>(drawn.size());
    parallelRows(count, [&](int k) {
        const Canvas& display = drawn[k].drawing.display;
        searchDither(display, dithered.pictures[k], nearest, 1.0f, passes);
        dithered.error[k] = blurredError(display, dithered.pictures[k]);
    });
    dithered.worst = *std::max_element(dithered.error.begin(), dithered.error.end());
}

Dithered dither(const std::vector<ViewPicture>& drawn, const PalettePlan& plan, int passes) {
    Dithered dithered{std::vector<Indexed>(drawn.size()), std::vector<float>(drawn.size())};
    parallelRows(static_cast<int>(drawn.size()), [&](int k) {
        dithered.pictures[k] = quantize(drawn[k].drawing.display, plan, kSharedDither, nullptr, kSharedEdge);
    });
    search(drawn, plan, dithered, passes);
    return dithered;
}

std::vector<ViewPicture> drawViewPictures() {
    const std::vector<ViewPictureEntry> table = viewPictureTable();
    std::vector<ViewPicture> pictures(table.size());
    parallelRows(static_cast<int>(table.size()), [&](int k) { pictures[k].drawing = table[k].draw(); });
    std::vector<const Canvas*> displays;
    for (const ViewPicture& p : pictures) displays.push_back(&p.drawing.display);
    // Every picture starts with an equal share of the table. Then, round by round, a picture
    // that comes out further from its drawing than the others (a glow's many steps of one
    // hue against a starfield's few colours) gets a larger share.
    // The round whose worst picture comes out best is kept.
    std::vector<float> shares(pictures.size(), 1.0f);
    PalettePlan bestPlan;
    Dithered best;
    for (int round = 0; round <= kBalanceRounds; ++round) {
        const PalettePlan plan = sharedPlan(viewPicturePlan(), displays, shares);
        Dithered dithered = dither(pictures, plan, kBalancePasses);
        float mean = 0;
        for (float e : dithered.error) mean += e / static_cast<float>(pictures.size());
        if (round == 0 || dithered.worst < best.worst) best = dithered, bestPlan = plan;
        if (mean <= 0) break;
        for (size_t k = 0; k < pictures.size(); ++k) shares[k] *= dithered.error[k] / mean;
    }
    search(pictures, bestPlan, best, kFinalPasses);
    for (size_t k = 0; k < pictures.size(); ++k) {
        pictures[k].indexed = std::move(best.pictures[k]);
        pictures[k].error = best.error[k];
    }
    return pictures;
}

}  // namespace

const std::vector<ViewPicture>& viewPictures() {
    static const std::vector<ViewPicture> pictures = drawViewPictures();
    return pictures;
}

}  // namespace art
