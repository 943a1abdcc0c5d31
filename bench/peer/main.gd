# A crowd like our fight, for a side-by-side frame time: a 60 x 60 ground, a player walking a
# circle, PEER_ENEMIES enemies (8 by default), each a capsule plus ten kinematic limb bodies,
# moved every physics step towards their place on a ring about the player, and one sphere cast per step.
# Run with --fixed-fps 60 (physics at 50 per second, set in project.godot); prints the median
# and 99th percentile of 3000 frames after 120 of warm-up, timed here between frames.
extends Spatial

const WARMUP = 120
const FRAMES = 3000
# Our enemies spawn and hold a ring this wide about the player.
const RING = 5.0

var enemies = 8
var bodies = []
var limbs = []
var player
var angle = 0.0
var frame = 0
var last = 0
var times = []
var cast = PhysicsShapeQueryParameters.new()
var sphere = SphereShape.new()  # the query holds only its id


func _ready():
	var e = OS.get_environment("PEER_ENEMIES")
	if e != "":
		enemies = int(e)
	var ground = StaticBody.new()
	var box = BoxShape.new()
	box.extents = Vector3(30, 0.5, 30)
	ground.add_child(shape_node(box))
	ground.translation = Vector3(0, -0.5, 0)
	add_child(ground)
	player = capsule_body(Vector3(0, 0, 0), 0.35, 1.8)
	for i in range(enemies):
		var a = TAU * i / enemies
		bodies.append(capsule_body(Vector3(5 * cos(a), 0, 5 * sin(a)), 0.35, 1.8))
		var parts = []
		for j in range(10):
			var limb = KinematicBody.new()
			var cap = CapsuleShape.new()
			cap.radius = 0.08
			cap.height = 0.3
			limb.add_child(shape_node(cap))
			add_child(limb)
			parts.append(limb)
		limbs.append(parts)
	sphere.radius = 0.5
	cast.set_shape(sphere)
	cast.exclude = [player.get_rid()]


func shape_node(shape):
	var node = CollisionShape.new()
	node.shape = shape
	return node


# Feet at `feet`; the engine's capsules lie along z, so each is stood up.
func capsule_body(feet, radius, height):
	var body = KinematicBody.new()
	var cap = CapsuleShape.new()
	cap.radius = radius
	cap.height = height - 2 * radius
	var node = shape_node(cap)
	node.rotation_degrees = Vector3(90, 0, 0)
	body.add_child(node)
	body.translation = feet + Vector3(0, height * 0.5, 0)
	add_child(body)
	return body


func _physics_process(delta):
	angle += delta * TAU / 4.0
	var dir = Vector3(cos(angle), 0, sin(angle))
	player.move_and_slide(dir * 3.0 + Vector3(0, -1, 0), Vector3.UP)
	var p = player.translation
	var n = bodies.size()
	for i in range(n):
		var b = bodies[i]
		var a = TAU * i / n
		var to = p + Vector3(cos(a), 0, sin(a)) * RING - b.translation
		to.y = 0
		var v = Vector3()
		if to.length() > 0.1:
			v = to.normalized() * 5.0
		b.move_and_slide(v + Vector3(0, -1, 0), Vector3.UP)
		var parts = limbs[i]
		for j in range(parts.size()):
			parts[j].translation = b.translation + Vector3(0.2 * cos(j), 0.15 * j - 0.7, 0.2 * sin(j))
	cast.transform = Transform(Basis(), p)
	get_world().direct_space_state.cast_motion(cast, dir * 5.0)


func _process(_delta):
	var now = OS.get_ticks_usec()
	frame += 1
	if frame > WARMUP + 1:
		times.append(now - last)
	last = now
	if times.size() == FRAMES:
		times.sort()
		print("peer enemies=%d median_ms=%f p99_ms=%f" % [enemies, times[FRAMES / 2] / 1000.0, times[FRAMES * 99 / 100] / 1000.0])
		get_tree().quit()
