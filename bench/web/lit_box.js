// The reference page of the first-frame benchmark: the smallest lit 3D scene three.js draws (one
// box, a key light and a sky light, the standard material), sized like the game's canvas. It
// records window.firstFrameMs the way the game's page does: when its first frame has been drawn.
import * as THREE from 'three';

const canvas = document.getElementById('canvas');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
renderer.setPixelRatio(window.devicePixelRatio);
renderer.setSize(canvas.clientWidth, canvas.clientHeight, false);

const scene = new THREE.Scene();
scene.background = new THREE.Color(0x1c1411);
const camera = new THREE.PerspectiveCamera(50, canvas.clientWidth / canvas.clientHeight, 0.1, 100);
camera.position.set(2, 2, 4);
camera.lookAt(0, 0, 0);
scene.add(new THREE.HemisphereLight(0xfff2dd, 0x302018, 0.6));
const key = new THREE.DirectionalLight(0xffffff, 2);
key.position.set(3, 5, 2);
scene.add(key);
const box = new THREE.Mesh(new THREE.BoxGeometry(1, 1, 1), new THREE.MeshStandardMaterial({ color: 0xf0643c }));
scene.add(box);

window.firstFrameMs = null;
function frame() {
  box.rotation.y += 0.01;
  renderer.render(scene, camera);
  if (window.firstFrameMs === null) window.firstFrameMs = performance.now();
  requestAnimationFrame(frame);
}
frame();
