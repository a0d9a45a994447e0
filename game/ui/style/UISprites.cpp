/*
 * Holds a table of recipes, one per sprite path, and turns them into sprites. PaintUISprite takes
 * the pixels from a baked file when a matching one exists and otherwise runs the recipe's paint
 * function. PaintUISpritesInBackground does this ahead of time on worker threads and publishes a
 * future per path; the registered loader asks those futures first, then paints on the spot, then
 * falls back to loading an asset. WriteUISprites produces the baked files that ReadBaked accepts,
 * so the two must agree on the layout. The baked folder has to be set before painting starts to
 * have an effect on the sprites painted then.
 */
#include "game/ui/style/UISprites.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

#include "engine/scene/AssetDatabase.h"
#include "game/ui/style/SpritePainter.h"

namespace vexo {

namespace {

using namespace sdf;
using V = Vector2;

constexpr Color kWhite{1, 1, 1, 1};
Color Grey(float v, float a = 1) { return {v, v, v, a}; }

// How one sprite is made. The paint function works in the -1..1 square and does not depend on the
// size, but the border is in pixels and has to change with it.
struct Recipe {
  int size;
  float border;         // 9-slice border in pixels (0: not sliced)
  float pixelsPerUnit;  // pixels per canvas unit
  std::function<void(Painter&)> paint;
};

// Panels: a square picture whose corners are the rounded part.
Recipe RoundedPanel(int size, float radiusPx, float strokePx = 0) {
  // The picture is 2 units across, so pixels are divided by the size and doubled: a radius of 44
  // on 128 pixels becomes 0.6875.
  float r = radiusPx / float(size) * 2;
  float stroke = strokePx / float(size) * 2;
  // The border is 4 pixels wider than the radius, so the whole rounded corner lies in the part
  // that 9-slicing does not stretch: radius 44 gives 48 pixels, or 24 canvas units at 2 pixels per
  // unit.
  return {size, radiusPx + 4, 2, [r, stroke](Painter& p) {
            Shape box = [r](V q) { return RoundBox(q, {0, 0}, {1, 1}, r); };
            if (stroke > 0) {
              // Shifting the distance by half a stroke before taking the ring puts the line wholly
              // inside the box edge, from 0 down to -stroke. Centred on the edge, its outer half
              // would fall outside the picture.
              p.Fill([box, stroke](V q) { return Ring(box(q) + stroke * 0.5f, stroke * 0.5f); }, kWhite);
            } else {
              p.Fill(box, kWhite);
            }
          }};
}

void PaintGem(Painter& p) {
  std::vector<V> outline{{-0.86f, 0.28f}, {-0.46f, 0.72f}, {0.46f, 0.72f}, {0.86f, 0.28f}, {0, -0.84f}};
  // The whole outline goes down first in 0.78 and the other facets cover parts of it; the lower
  // left facet is what stays visible of this layer.
  p.Fill([&](V q) { return Polygon(q, outline); }, Grey(0.78f));
  p.Fill([](V q) { return Polygon(q, {{-0.86f, 0.28f}, {-0.46f, 0.72f}, {0.46f, 0.72f}, {0.86f, 0.28f}}); }, kWhite);
  p.Fill([](V q) { return Polygon(q, {{-0.40f, 0.28f}, {0.40f, 0.28f}, {0, -0.84f}}); }, Grey(0.9f));
  p.Fill([](V q) { return Polygon(q, {{0.40f, 0.28f}, {0.86f, 0.28f}, {0, -0.84f}}); }, Grey(0.62f));
  p.Fill([](V q) { return Polygon(q, {{-0.20f, 0.72f}, {0.20f, 0.72f}, {0.40f, 0.28f}, {-0.40f, 0.28f}}); },
         Grey(0.92f));
  p.Fill([](V q) { return Capsule(q, {-0.52f, 0.42f}, {-0.34f, 0.6f}, 0.05f); }, kWhite);
}

void PaintCrown(Painter& p) {
  std::vector<V> body{{-0.8f, -0.45f}, {-0.9f, 0.45f}, {-0.42f, 0.02f}, {0, 0.62f},
                      {0.42f, 0.02f},  {0.9f, 0.45f},  {0.8f, -0.45f}};
  // Subtracting a constant from a distance grows the shape by that much and rounds its corners,
  // here by 0.03. The other icons use the same trick on their polygons.
  p.Fill([&](V q) { return Polygon(q, body) - 0.03f; }, kWhite);
  for (V tip : {V(-0.9f, 0.5f), V(0, 0.68f), V(0.9f, 0.5f)}) {
    p.Fill([tip](V q) { return Circle(q, tip, 0.13f); }, kWhite);
  }
  p.Fill([](V q) { return RoundBox(q, {0, -0.6f}, {0.84f, 0.16f}, 0.08f); }, Grey(0.8f));
  p.Fill([](V q) { return Circle(q, {0, -0.18f}, 0.11f); }, Grey(0.72f));
}

void PaintSpanner(Painter& p) {
  auto shape = [](V q) {
    float handle = Capsule(q, {-0.5f, -0.5f}, {0.3f, 0.3f}, 0.14f);
    float head = Circle(q, {0.44f, 0.44f}, 0.4f);
    // The jaw: a slot open along the handle's direction, away from it.
    float jaw = RoundBox(q, {0.62f, 0.62f}, {0.14f, 0.36f}, 0.03f, -45);
    float tail = Subtract(Circle(q, {-0.56f, -0.56f}, 0.3f), Circle(q, {-0.56f, -0.56f}, 0.12f));
    // The jaw is taken from the head before the handle is joined on, so the slot cannot cut into
    // the handle.
    return Union(Union(handle, Subtract(head, jaw)), tail);
  };
  p.Fill(shape, kWhite);
  // The second term is negative where x - y is above -0.02, which keeps the half of the shape
  // below the diagonal and shades that side of the spanner.
  p.Fill([shape](V q) { return Intersect(shape(q), -(q.x - q.y) - 0.02f); }, Grey(0.8f));
}

void PaintCube(Painter& p) {
  V top{0, 0.86f}, left{-0.78f, 0.44f}, right{0.78f, 0.44f}, centre{0, 0.02f};
  V bl{-0.78f, -0.44f}, br{0.78f, -0.44f}, bottom{0, -0.86f};
  // The three faces meet at the shared centre point. Growing each by 0.02 makes neighbours
  // overlap, so no half-transparent seam shows between their softened edges.
  p.Fill([=](V q) { return Polygon(q, {left, top, right, centre}) - 0.02f; }, kWhite);
  p.Fill([=](V q) { return Polygon(q, {left, centre, bottom, bl}) - 0.02f; }, Grey(0.78f));
  p.Fill([=](V q) { return Polygon(q, {centre, right, br, bottom}) - 0.02f; }, Grey(0.58f));
}

void PaintClock(Painter& p) {
  p.Fill([](V q) { return Ring(Circle(q, {0, -0.1f}, 0.68f), 0.12f); }, kWhite);
  p.Fill([](V q) { return RoundBox(q, {0, 0.8f}, {0.2f, 0.1f}, 0.05f); }, kWhite);
  p.Fill([](V q) { return Capsule(q, {0, 0.62f}, {0, 0.74f}, 0.07f); }, kWhite);
  p.Fill([](V q) { return Capsule(q, {0.5f, 0.5f}, {0.62f, 0.62f}, 0.07f); }, kWhite);
  p.Fill([](V q) { return Capsule(q, {0, -0.1f}, {0, 0.3f}, 0.07f); }, kWhite);
  p.Fill([](V q) { return Capsule(q, {0, -0.1f}, {0.26f, -0.1f}, 0.07f); }, kWhite);
}

void PaintChevron(Painter& p, float direction) {
  p.Fill([direction](V q) {
    V a{-0.22f * direction, 0.55f}, tip{0.3f * direction, 0}, b{-0.22f * direction, -0.55f};
    return Union(Capsule(q, a, tip, 0.15f), Capsule(q, tip, b, 0.15f));
  }, kWhite);
}

void PaintBack(Painter& p) {
  p.Fill([](V q) {
    V tip{-0.62f, 0};
    return Union(Union(Capsule(q, tip, {-0.12f, 0.5f}, 0.13f), Capsule(q, tip, {-0.12f, -0.5f}, 0.13f)),
                 Capsule(q, tip, {0.66f, 0}, 0.13f));
  }, kWhite);
}

void PaintLock(Painter& p) {
  // Keeps the part of the ring above y = 0.1. The body painted next reaches up to -0.34 + 0.46 =
  // 0.12, so it covers the cut ends of the shackle.
  p.Fill([](V q) { return Intersect(Ring(Circle(q, {0, 0.22f}, 0.36f), 0.1f), -(q.y - 0.1f)); }, kWhite);
  p.Fill([](V q) { return RoundBox(q, {0, -0.34f}, {0.6f, 0.46f}, 0.14f); }, kWhite);
  p.Erase([](V q) { return Capsule(q, {0, -0.22f}, {0, -0.46f}, 0.08f); });
}

void PaintCheck(Painter& p) {
  p.Fill([](V q) {
    return Union(Capsule(q, {-0.6f, 0.02f}, {-0.18f, -0.42f}, 0.15f), Capsule(q, {-0.18f, -0.42f}, {0.64f, 0.5f}, 0.15f));
  }, kWhite);
}

std::vector<V> StarPoints(V centre, float outer, float inner) {
  std::vector<V> pts;
  // Ten corners, 36 degrees apart, starting straight up: even ones lie on the outer radius and odd
  // ones on the inner, so 90 degrees is a tip and 126 a notch. They come out in order around the
  // star, as Polygon requires.
  for (int i = 0; i < 10; ++i) {
    float a = glm::radians(90.0f + 36.0f * float(i));
    float r = i % 2 == 0 ? outer : inner;
    pts.push_back(centre + V(std::cos(a), std::sin(a)) * r);
  }
  return pts;
}

void PaintStar(Painter& p) {
  auto pts = StarPoints({0, -0.06f}, 0.92f, 0.4f);
  p.Fill([pts](V q) { return Polygon(q, pts) - 0.04f; }, kWhite);
}

void PaintPerson(Painter& p) {
  p.Fill([](V q) { return Circle(q, {0, 0.38f}, 0.36f); }, kWhite);
  // The shoulders are a disc cut off below y = -0.84. Its top is at -0.06 and the head ends at
  // 0.02, which leaves a gap of 0.08 between them.
  p.Fill([](V q) { return Intersect(Circle(q, {0, -0.78f}, 0.72f), -(q.y + 0.84f)); }, kWhite);
}

void PaintPodium(Painter& p) {
  p.Fill([](V q) { return RoundBox(q, {0, -0.18f}, {0.28f, 0.62f}, 0.06f); }, kWhite);
  p.Fill([](V q) { return RoundBox(q, {-0.6f, -0.4f}, {0.26f, 0.4f}, 0.06f); }, Grey(0.85f));
  p.Fill([](V q) { return RoundBox(q, {0.6f, -0.52f}, {0.26f, 0.28f}, 0.06f); }, Grey(0.72f));
  auto star = StarPoints({0, 0.7f}, 0.2f, 0.09f);
  p.Fill([star](V q) { return Polygon(q, star); }, kWhite);
}

void PaintCar(Painter& p) {
  p.Fill([](V q) { return RoundBox(q, {0, -0.12f}, {0.9f, 0.26f}, 0.16f); }, kWhite);
  p.Fill([](V q) { return Polygon(q, {{-0.5f, 0.1f}, {-0.3f, 0.5f}, {0.32f, 0.5f}, {0.58f, 0.1f}}) - 0.06f; }, kWhite);
  p.Erase([](V q) { return Polygon(q, {{-0.36f, 0.18f}, {-0.22f, 0.4f}, {0.02f, 0.4f}, {0.02f, 0.18f}}); });
  p.Erase([](V q) { return Polygon(q, {{0.1f, 0.18f}, {0.1f, 0.4f}, {0.28f, 0.4f}, {0.42f, 0.18f}}); });
  for (float x : {-0.5f, 0.5f}) {
    // The hole must be punched before the wheel is filled, or it would remove the wheel too.
    // Radius 0.28 against 0.2 leaves a clear ring of 0.08 that sets the wheel off from the body.
    p.Erase([x](V q) { return Circle(q, {x, -0.4f}, 0.28f); });
    p.Fill([x](V q) { return Circle(q, {x, -0.4f}, 0.2f); }, kWhite);
  }
}

void PaintSpeaker(Painter& p) {
  p.Fill([](V q) { return Polygon(q, {{-0.78f, -0.24f}, {-0.78f, 0.24f}, {-0.42f, 0.24f}, {0, 0.6f},
                                      {0, -0.6f}, {-0.42f, -0.24f}}) - 0.04f; }, kWhite);
  for (float r : {0.34f, 0.62f}) {
    // The second term keeps the points where |y| is less than 1.1 times the distance to the right
    // of x = 0.02, a wedge of about 48 degrees either side of the axis. Each ring is thus reduced
    // to a sound wave on the right.
    p.Fill([r](V q) { return Intersect(Ring(Circle(q, {0.02f, 0}, r), 0.07f), std::abs(q.y) - (q.x - 0.02f) * 1.1f); },
           kWhite);
  }
}

void PaintPencil(Painter& p) {
  p.Fill([](V q) { return RoundBox(q, {0.12f, 0.12f}, {0.2f, 0.62f}, 0.06f, -45); }, kWhite);
  p.Fill([](V q) { return Polygon(q, {{-0.62f, -0.62f}, {-0.48f, -0.12f}, {-0.12f, -0.48f}}) - 0.02f; }, kWhite);
  p.Fill([](V q) { return RoundBox(q, {0.5f, 0.5f}, {0.2f, 0.1f}, 0.05f, -45); }, Grey(0.75f));
}

void PaintPlay(Painter& p) {
  p.Fill([](V q) { return Polygon(q, {{-0.42f, -0.62f}, {-0.42f, 0.62f}, {0.62f, 0}}) - 0.1f; }, kWhite);
}

void PaintPause(Painter& p) {
  for (float x : {-0.3f, 0.3f}) p.Fill([x](V q) { return RoundBox(q, {x, 0}, {0.16f, 0.66f}, 0.08f); }, kWhite);
}

void PaintRetry(Painter& p) {
  p.Fill([](V q) {
    float arc = Ring(Circle(q, {0, 0}, 0.56f), 0.12f);
    // Intersecting with the negated polygon cuts it out of the ring. Seen from the centre it spans
    // roughly 7 to 80 degrees, the gap at the upper right whose lower end the arrowhead covers.
    return Intersect(arc, -Polygon(q, {{0, 0}, {0.2f, 1.2f}, {1.2f, 1.2f}, {1.2f, 0.15f}}));
  }, kWhite);
  p.Fill([](V q) { return Polygon(q, {{0.3f, 0.36f}, {0.86f, 0.36f}, {0.58f, -0.06f}}); }, kWhite);
}

void PaintHome(Painter& p) {
  p.Fill([](V q) { return Polygon(q, {{-0.84f, 0.06f}, {0, 0.82f}, {0.84f, 0.06f}}) - 0.05f; }, kWhite);
  p.Fill([](V q) { return RoundBox(q, {0, -0.36f}, {0.58f, 0.46f}, 0.08f); }, kWhite);
  p.Erase([](V q) { return RoundBox(q, {0, -0.5f}, {0.16f, 0.32f}, 0.06f); });
}

void PaintPlus(Painter& p) {
  p.Fill([](V q) { return Union(Capsule(q, {-0.6f, 0}, {0.6f, 0}, 0.16f), Capsule(q, {0, -0.6f}, {0, 0.6f}, 0.16f)); },
         kWhite);
}

void PaintClose(Painter& p) {
  p.Fill([](V q) {
    return Union(Capsule(q, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.15f), Capsule(q, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.15f));
  }, kWhite);
}

void PaintVideo(Painter& p) {
  p.Fill([](V q) { return RoundBox(q, {0, 0}, {0.86f, 0.6f}, 0.18f); }, kWhite);
  p.Erase([](V q) { return Polygon(q, {{-0.22f, -0.32f}, {-0.22f, 0.32f}, {0.34f, 0}}) - 0.04f; });
}

void PaintBook(Painter& p) {
  p.Fill([](V q) { return Polygon(q, {{-0.86f, -0.5f}, {-0.86f, 0.6f}, {-0.06f, 0.46f}, {-0.06f, -0.64f}}) - 0.04f; },
         kWhite);
  p.Fill([](V q) { return Polygon(q, {{0.06f, -0.64f}, {0.06f, 0.46f}, {0.86f, 0.6f}, {0.86f, -0.5f}}) - 0.04f; },
         Grey(0.82f));
}

void PaintMedal(Painter& p) {
  p.Fill([](V q) { return Polygon(q, {{-0.5f, 0.9f}, {-0.16f, 0.9f}, {0.12f, 0.2f}, {-0.2f, 0.1f}}); }, Grey(0.7f));
  p.Fill([](V q) { return Polygon(q, {{0.16f, 0.9f}, {0.5f, 0.9f}, {0.2f, 0.1f}, {-0.12f, 0.2f}}); }, Grey(0.82f));
  p.Fill([](V q) { return Circle(q, {0, -0.28f}, 0.6f); }, kWhite);
  p.Fill([](V q) { return Ring(Circle(q, {0, -0.28f}, 0.46f), 0.04f); }, Grey(0.78f));
}

// A car seen from above, nose up: the tutorial's demonstrations drive it.
void PaintCarTop(Painter& p) {
  for (float x : {-0.44f, 0.44f}) {
    for (float y : {-0.5f, 0.46f}) p.Fill([x, y](V q) { return RoundBox(q, {x, y}, {0.12f, 0.2f}, 0.06f); }, Grey(0.2f));
  }
  p.Fill([](V q) { return RoundBox(q, {0, 0}, {0.4f, 0.86f}, 0.3f); }, kWhite);
  p.Fill([](V q) { return RoundBox(q, {0, 0.22f}, {0.3f, 0.14f}, 0.08f); }, Grey(0.25f));
  p.Fill([](V q) { return RoundBox(q, {0, -0.5f}, {0.28f, 0.08f}, 0.05f); }, Grey(0.3f));
  p.Fill([](V q) { return RoundBox(q, {0, -0.12f}, {0.3f, 0.2f}, 0.1f); }, Grey(0.88f));
}

// A pointing hand, fingertip at the top: the tutorial's demonstrations press the controls with it.
void PaintFinger(Painter& p) {
  auto hand = [](V q) {
    float index = Capsule(q, {-0.06f, -0.2f}, {-0.06f, 0.74f}, 0.17f);
    float palm = RoundBox(q, {0.12f, -0.46f}, {0.4f, 0.36f}, 0.22f);
    float knuckles = std::min(Circle(q, {0.22f, -0.12f}, 0.16f), Circle(q, {0.46f, -0.2f}, 0.15f));
    float thumb = Capsule(q, {-0.22f, -0.5f}, {-0.5f, -0.16f}, 0.14f);
    return Union(Union(index, palm), Union(knuckles, thumb));
  };
  // The same hand grown by 0.07 goes down first in dark grey; the white one on top leaves a rim of
  // that width as the outline.
  p.Fill([hand](V q) { return hand(q) - 0.07f; }, Grey(0.25f));
  p.Fill(hand, kWhite);
  p.Fill([](V q) { return Capsule(q, {-0.06f, 0.5f}, {-0.06f, 0.66f}, 0.07f); }, Grey(0.86f));
}

void PaintShadow(Painter& p) {
  p.Fill([](V q) { return RoundBox(q, {0, 0}, {0.62f, 0.62f}, 0.3f); }, Grey(0, 0.55f), 0.5f);
}

void PaintGlow(Painter& p) {
  // Eight faint discs with radii from 0.12 to 0.89 lie on top of each other. The middle is under
  // all of them and can reach 1 - 0.84^8, about 0.75 alpha, while the rim has just the last disc's
  // 0.16.
  for (int i = 0; i < 8; ++i) {
    float r = 0.12f + 0.11f * float(i);
    p.Fill([r](V q) { return Circle(q, {0, 0}, r); }, Grey(1, 0.16f), 0.2f);
  }
}

void PaintSparkle(Painter& p) {
  auto star = [](V q) {
    // Two crossed thin boxes. The added term is zero on the axes and grows between them, which
    // pulls in the corner where the arms meet and leaves the tips at full length.
    V a = glm::abs(q);
    return std::min(RoundBox(a, {0, 0}, {0.1f, 0.9f}, 0.1f), RoundBox(a, {0, 0}, {0.9f, 0.1f}, 0.1f)) +
           0.05f * std::sqrt(a.x * a.y);
  };
  p.Fill(star, kWhite, 0.05f);
}

// The title's picture, made to be stretched over a 16:9 screen (x and y run
// -1..1 across the screen): an evening sky over snow hills, a dark road with
// red and white kerbs running from the bottom of the screen into the hills,
// and pines either side. The logo sits in the sky, the prompt on the road.
void PaintTitleScene(Painter& p) {
  constexpr float horizon = -0.18f;
  // The gradient runs over the whole picture and not over the shape: at the horizon, 0.41 of the
  // way up, the sky already has a mix of both colours.
  p.FillGradient([](V q) { return horizon - q.y; }, {0.55f, 0.66f, 0.84f, 1}, {0.10f, 0.19f, 0.42f, 1});
  p.FillGradient([](V q) { return q.y - horizon; }, {0.93f, 0.95f, 0.97f, 1}, {0.80f, 0.87f, 0.93f, 1});
  // Far hills (ellipses: the picture is stretched sideways).
  for (auto [cx, r, shade] : {std::tuple{-0.7f, 0.45f, 0.84f}, {0.15f, 0.55f, 0.88f}, {0.85f, 0.4f, 0.82f}}) {
    const float grey = shade;
    // Each hill is as wide as r to either side and a quarter of r high, since 0.55 / 2.2 = 0.25:
    // the middle one runs from x = -0.4 to 0.7 and rises about 0.14 above the horizon.
    p.Fill([cx, r](V q) { return glm::length(V((q.x - cx) * 0.55f, (q.y - horizon) * 2.2f)) - r * 0.55f; },
           {grey - 0.04f, grey + 0.02f, grey + 0.07f, 1});
  }
  // The road: its centre swings as it climbs, its width shrinks with distance.
  auto centre = [](float y) {
    const float t = (y + 1) / (horizon + 1);  // 0 at the bottom, 1 at the horizon
    return 0.08f * std::sin(t * 3.4f) + 0.02f;
  };
  // Half the road's width: 0.472 at the bottom and 0.012 at the horizon. The constant keeps it
  // above zero up to the 0.01 past the horizon where the road is still drawn.
  auto half = [](float y) { return 0.46f * (1 - (y + 1) / (horizon + 1)) + 0.012f; };
  auto road = [=](V q) {
    // A distance of 1 is far outside, so nothing is painted here. The width formula would turn
    // negative further up.
    if (q.y > horizon + 0.01f) return 1.0f;
    return std::abs(q.x - centre(q.y)) - half(q.y);
  };
  // Kerbs: a band outside each edge, painted red, with white stripes that shorten with distance.
  auto kerb = [=](V q) {
    if (q.y > horizon) return 1.0f;
    const float w = half(q.y);
    // The band lies between 1 and 1.1 times the half width from the centre, so it narrows together
    // with the road: at the bottom from 0.472 to about 0.519. The road is painted after it and
    // covers its inner edge.
    return std::abs(std::abs(q.x - centre(q.y)) - w - w * 0.05f) - w * 0.05f;
  };
  auto stripe = [=](V q) {
    // Up to the horizon the divisor goes from -0.84 at the bottom to -0.02, so the extra 0.02
    // keeps it from reaching zero there. The sine of this value changes sign faster and faster
    // with height, and its negative stretches become the white stripes.
    const float depth = 1.0f / (q.y - horizon - 0.02f);  // grows towards the horizon
    return std::sin(depth * 2.2f) * 0.2f;
  };
  p.Fill(kerb, {0.85f, 0.21f, 0.17f, 1});
  p.Fill([=](V q) { return Intersect(kerb(q), stripe(q)); }, kWhite);
  p.Fill(road, {0.24f, 0.30f, 0.38f, 1});
  // A dashed centre line.
  p.Fill([=](V q) {
    if (q.y > horizon) return 1.0f;
    return Intersect(std::abs(q.x - centre(q.y)) - half(q.y) * 0.02f, stripe(q) * 2.0f);
  }, {1, 1, 1, 0.7f});
  // Pines: dark triangles with a snow cap, narrow because the picture is stretched.
  const struct {
    float x, y, h;
  } pines[] = {{-0.92f, -0.55f, 0.5f}, {-0.78f, -0.35f, 0.36f}, {-0.62f, -0.22f, 0.22f}, {0.7f, -0.3f, 0.3f},
               {0.86f, -0.62f, 0.55f}, {0.55f, -0.2f, 0.2f},   {-0.45f, -0.17f, 0.12f}};
  for (const auto& t : pines) {
    const float w = t.h * 0.22f;
    std::vector<V> tree{{t.x - w, t.y}, {t.x + w, t.y}, {t.x, t.y + t.h}};
    p.Fill([tree](V q) { return Polygon(q, tree); }, {0.16f, 0.36f, 0.29f, 1});
    // At 0.67 of the height the tree is 0.33 of its base width, so the cap's sides follow the
    // tree's. The first pine has w = 0.11 and a cap about 0.036 to either side at y = -0.215.
    std::vector<V> cap{{t.x - w * 0.33f, t.y + t.h * 0.67f}, {t.x + w * 0.33f, t.y + t.h * 0.67f}, {t.x, t.y + t.h}};
    p.Fill([cap](V q) { return Polygon(q, cap); }, {0.93f, 0.96f, 1, 1});
  }
}

// Rising light behind a page: bottom clear, top white.
void PaintVerticalFade(Painter& p) {
  // A constant distance of -1 counts every point as inside, so the gradient alone decides the
  // picture.
  p.FillGradient([](V) { return -1.0f; }, Grey(1, 0), Grey(1, 1));
}

// Built on the first call and constant afterwards, so the worker threads can read it without a
// lock. Being a map, it also gives the paths in sorted order.
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> recipes = [] {
    std::map<std::string, Recipe> r;
    r["ui/panel"] = RoundedPanel(128, 44);
    r["ui/panel_small"] = RoundedPanel(64, 18);
    r["ui/pill"] = RoundedPanel(128, 63);
    r["ui/panel_outline"] = RoundedPanel(128, 44, 6);
    r["ui/pill_outline"] = RoundedPanel(128, 63, 6);
    r["ui/shadow"] = {128, 56, 2, PaintShadow};
    r["ui/circle"] = {128, 0, 2, [](Painter& p) { p.Fill([](V q) { return Circle(q, {0, 0}, 0.98f); }, kWhite); }};
    r["ui/ring"] = {128, 0, 2, [](Painter& p) { p.Fill([](V q) { return Ring(Circle(q, {0, 0}, 0.9f), 0.07f); }, kWhite); }};
    r["ui/glow"] = {128, 0, 2, PaintGlow};
    r["ui/sparkle"] = {64, 0, 2, PaintSparkle};
    r["ui/fade_vertical"] = {8, 0, 1, PaintVerticalFade};
    r["ui/title_scene"] = {256, 0, 1, PaintTitleScene};
    // Shared settings for icons: 128 pixels at 2 per unit gives 64 canvas units, without slicing.
    // It holds r by reference, which is fine as it is used only while the table is built.
    auto icon = [&r](const std::string& name, std::function<void(Painter&)> paint) {
      r["ui/" + name] = {128, 0, 2, std::move(paint)};
    };
    icon("gem", PaintGem);
    icon("crown", PaintCrown);
    icon("spanner", PaintSpanner);
    icon("cube", PaintCube);
    icon("clock", PaintClock);
    icon("arrow_left", [](Painter& p) { PaintChevron(p, -1); });
    icon("arrow_right", [](Painter& p) { PaintChevron(p, 1); });
    icon("back", PaintBack);
    icon("lock", PaintLock);
    icon("check", PaintCheck);
    icon("star", PaintStar);
    icon("person", PaintPerson);
    icon("podium", PaintPodium);
    icon("car", PaintCar);
    icon("speaker", PaintSpeaker);
    icon("pencil", PaintPencil);
    icon("play", PaintPlay);
    icon("pause", PaintPause);
    icon("retry", PaintRetry);
    icon("home", PaintHome);
    icon("plus", PaintPlus);
    icon("close", PaintClose);
    icon("video", PaintVideo);
    icon("book", PaintBook);
    icon("medal", PaintMedal);
    icon("finger", PaintFinger);
    icon("car_top", PaintCarTop);
    // Medals of the first three leaderboard rows, in their metal colours.
    const Color metals[3] = {{1.0f, 0.78f, 0.22f, 1}, {0.8f, 0.84f, 0.9f, 1}, {0.86f, 0.55f, 0.33f, 1}};
    for (int i = 0; i < 3; ++i) {
      Color metal = metals[i];
      // The metal is captured by value, because the recipe runs long after this loop and its
      // variables are gone.
      icon("medal_" + std::to_string(i + 1), [metal](Painter& p) {
        p.Fill([](V q) { return Polygon(q, {{-0.5f, 0.9f}, {-0.16f, 0.9f}, {0.12f, 0.2f}, {-0.2f, 0.1f}}); },
               {0.24f, 0.45f, 0.9f, 1});
        p.Fill([](V q) { return Polygon(q, {{0.16f, 0.9f}, {0.5f, 0.9f}, {0.2f, 0.1f}, {-0.12f, 0.2f}}); },
               {0.9f, 0.3f, 0.36f, 1});
        p.Fill([](V q) { return Circle(q, {0, -0.28f}, 0.6f); }, metal);
        // Scaling by 0.8 darkens the metal but lowers its alpha as well; the added 0.2 brings the
        // alpha back to 1.
        p.Fill([](V q) { return Ring(Circle(q, {0, -0.28f}, 0.46f), 0.04f); }, metal * 0.8f + Color(0, 0, 0, 0.2f));
      });
    }
    return r;
  }();
  return recipes;
}

}  // namespace

std::vector<std::string> UISpritePaths() {
  std::vector<std::string> out;
  for (const auto& [path, recipe] : Recipes()) out.push_back(path);
  return out;
}

namespace {

// A baked sprite: a tag, its width and height (little-endian 32-bit), then its RGBA rows.
constexpr char kBakedTag[8] = {'V', 'X', 'S', 'P', 'R', 'G', 'B', '1'};

// Slashes become dots so that all sprites fit in one flat folder: "ui/panel" is stored as
// "ui.panel.rgba". The path is taken by value because it is rewritten.
std::filesystem::path BakedFile(const std::filesystem::path& dir, std::string path) {
  std::replace(path.begin(), path.end(), '/', '.');
  return dir / (path + ".rgba");
}

// The folder can be set while workers are reading it, so both sides go through the mutex.
struct BakedFolder {
  std::mutex mutex;
  std::filesystem::path dir;
};
BakedFolder& bakedFolder() {
  static BakedFolder folder;
  return folder;
}

// Writes the lowest byte first whatever the machine's own byte order, matching GetU32: 128 becomes
// the bytes 128, 0, 0, 0.
void PutU32(std::ofstream& out, std::uint32_t v) {
  const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
  out.write(bytes, 4);
}

std::uint32_t GetU32(const unsigned char* p) {
  // Each byte is widened to unsigned 32 bits before the shift, so a top byte of 128 or more does
  // not run into the sign bit of an int.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The baked pixels of a `size` × `size` sprite, or null when there is no whole file of that size.
std::shared_ptr<UITexture> ReadBaked(const std::string& path, int size) {
  std::filesystem::path dir;
  {
    std::lock_guard lock(bakedFolder().mutex);
    // Copied under the lock and used after it, so the workers do not hold each other up while
    // reading files.
    dir = bakedFolder().dir;
  }
  if (dir.empty()) return nullptr;
  std::ifstream in(BakedFile(dir, path), std::ios::binary);
  if (!in) return nullptr;
  unsigned char header[16];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return nullptr;
  if (std::memcmp(header, kBakedTag, 8) != 0) return nullptr;
  // A file baked at another size is ignored, and the caller paints instead. Only the tag and the
  // size are compared, so after a change to a paint function that keeps its size the files have to
  // be baked again.
  if (GetU32(header + 8) != std::uint32_t(size) || GetU32(header + 12) != std::uint32_t(size)) return nullptr;
  auto texture = std::make_shared<UITexture>(size, size);
  auto& px = texture->pixels();
  if (!in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()))) return nullptr;
  if (in.peek() != std::ifstream::traits_type::eof()) return nullptr;  // longer than its size says
  return texture;
}

}  // namespace

// Gives null for a path without a recipe, which lets the loader go on to asset files. Nothing is
// cached here: each call builds a new texture. It runs on the workers as well as in the loader, so
// it must not touch unguarded shared state.
std::shared_ptr<Sprite> PaintUISprite(const std::string& path) {
  auto it = Recipes().find(path);
  if (it == Recipes().end()) return nullptr;
  const Recipe& recipe = it->second;
  std::shared_ptr<UITexture> texture = ReadBaked(path, recipe.size);
  if (!texture) {
    Painter painter(recipe.size);
    recipe.paint(painter);
    texture = painter.ToTexture();
  }
  auto sprite = Sprite::FromTexture(std::move(texture), Vector4(recipe.border));
  sprite->pixelsPerUnit = recipe.pixelsPerUnit;
  return sprite;
}

namespace {

// Sprites that PaintUISpritesInBackground is painting or has painted, by path.
struct PaintedAhead {
  std::mutex mutex;
  std::map<std::string, std::shared_future<std::shared_ptr<Sprite>>> sprites;
  // Declared last and therefore destroyed first: the futures come from std::async, whose
  // destructor waits for the thread, so the workers end while the other members still exist.
  std::vector<std::future<void>> workers;  // waited for at exit
};
PaintedAhead& paintedAhead() {
  (void)Recipes();  // made first, so it outlives the painters that exit waits for
  static PaintedAhead ahead;
  return ahead;
}

std::shared_ptr<Sprite> PaintedAheadOrNull(const std::string& path) {
  std::shared_future<std::shared_ptr<Sprite>> painting;
  {
    std::lock_guard lock(paintedAhead().mutex);
    auto it = paintedAhead().sprites.find(path);
    if (it == paintedAhead().sprites.end()) return nullptr;
    painting = it->second;
  }
  // Blocks until this sprite is finished, and rethrows if painting it failed. The local copy of
  // the shared future stays valid without the lock.
  return painting.get();  // outside the lock: the workers go on meanwhile
}

}  // namespace

void PaintUISpritesInBackground() {
  PaintedAhead& ahead = paintedAhead();
  std::lock_guard lock(ahead.mutex);
  // A filled map means the work was started before, so a second call does nothing.
  if (!ahead.sprites.empty()) return;
  auto jobs = std::make_shared<std::vector<std::pair<std::string, std::promise<std::shared_ptr<Sprite>>>>>();
  // All futures are published before any worker starts and while the lock is held, so a lookup
  // afterwards waits for the running job and does not paint the sprite a second time. The job list
  // no longer grows once the threads use it.
  for (const std::string& path : UISpritePaths()) {
    jobs->emplace_back(path, std::promise<std::shared_ptr<Sprite>>());
    ahead.sprites[path] = jobs->back().second.get_future().share();
  }
  auto next = std::make_shared<std::atomic<size_t>>(0);
  // Half the hardware threads, between one and four: 4 give 2 workers and 16 give 4. The lower
  // bound also covers hardware_concurrency returning 0 when the count is unknown.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  for (unsigned w = 0; w < workers; ++w) {
    ahead.workers.push_back(std::async(std::launch::async, [jobs, next] {
      // The atomic counter hands each index to exactly one worker, so every promise is set once
      // and a slow sprite does not hold up the rest. A worker ends when it draws an index past the
      // list.
      for (size_t i; (i = (*next)++) < jobs->size();) {
        auto& [path, promise] = (*jobs)[i];
        try {
          promise.set_value(PaintUISprite(path));
        } catch (...) {
          // Passes the failure to whoever asks for this path, and the worker goes on with the next
          // job.
          promise.set_exception(std::current_exception());
        }
      }
    }));
  }
}

void WriteUISprites(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const auto& [path, recipe] : Recipes()) {
    // Paints directly and not through PaintUISprite, which could read an old baked file and write
    // it back unchanged.
    Painter painter(recipe.size);
    recipe.paint(painter);
    const auto texture = painter.ToTexture();
    const std::filesystem::path file = BakedFile(dir, path);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(kBakedTag, sizeof kBakedTag);
    PutU32(out, std::uint32_t(texture->width()));
    PutU32(out, std::uint32_t(texture->height()));
    out.write(reinterpret_cast<const char*>(texture->pixels().data()), std::streamsize(texture->pixels().size()));
    // Stream errors stick, so this one check covers a failed open and the failed writes before it.
    // Files written earlier in the loop stay in the folder.
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
}

// Applies to sprites painted from now on; those already painted ahead keep their pixels. An empty
// path turns baked files off.
void UseBakedUISprites(const std::filesystem::path& dir) {
  std::lock_guard lock(bakedFolder().mutex);
  bakedFolder().dir = dir;
}

void RegisterUISprites() {
  // The order matters: a sprite painted ahead is shared, while PaintUISprite would do the work
  // again. The first step gives null when background painting was not started. A path in the
  // recipe table wins over an asset of the same name.
  AssetDatabase::RegisterLoader<Sprite>([](const std::string& path) -> std::shared_ptr<const Sprite> {
    if (auto painted = PaintedAheadOrNull(path)) return painted;
    if (auto painted = PaintUISprite(path)) return painted;
    return Sprite::LoadAsset(path);
  });
}

}  // namespace vexo
