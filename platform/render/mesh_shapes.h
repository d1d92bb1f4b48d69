// mesh_shapes.h — builders of simple triangle meshes for procedural mesh recipes.
//
// Each builder returns a rigid MeshData with positions, normals, one vertex colour and triangles
// whose front faces look outwards. Combine them with MeshData::append to make a compound model whose
// parts keep their own colours and which draws in one call.
//
//   MeshData counter = makeBox({1, 0.1f, 4}, wood);
//   counter.append(makeCylinder(0.03f, 4, 12, brass), Mat4::trs({0.55f, -0.9f, 0}, Quat::euler({90, 0, 0}),
//   Vec3::one()));
//
// Sizes are world units; unless said otherwise a shape is centred on the origin.
// Not here: the named recipes (content/recipes/meshes.cpp), skinning (the character recipes).
// Errors: none; a lathe profile of fewer than two points gives an empty mesh.
#pragma once

#include <span>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace rd {

MeshData makeBox(Vec3 size, Color color = {});
// A closed cylinder along Y.
MeshData makeCylinder(float radius, float height, int segments, Color color = {});
MeshData makeSphere(float radius, int segments, int rings, Color color = {});
// A ring lying in the XZ plane: majorRadius to the tube's centre line, minorRadius of the tube.
MeshData makeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments,
                   Color color = {});
// A flat rectangle in the XY plane, its front towards -Z (towards a camera looking along +Z).
MeshData makeQuad(Vec2 size, Color color = {});
// A surface of revolution around Y. Each profile point is (radius, height); walk the profile so
// that the outside of the surface lies to the right of the direction of travel when the radius axis
// points right and height up (up the outside of a wall, inwards across a top). Edges between profile
// segments are sharp unless smooth is set.
MeshData makeLathe(std::span<const Vec2> profile, int segments, Color color = {}, bool smooth = false);

}  // namespace rd
