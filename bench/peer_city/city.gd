# Builds the city bench_render exported (NR_PEER_CITY names the file) and drives through it as the render
# benchmark does: the ambulance north up Avenue 5 at 14 m/s, the camera behind it, one frame per 1/60 s of
# drive. After a warm-up it prints one RESULT line with the frame times (ms) and what was drawn.
# NR_PEER_LAMPS=0 leaves the street lamps out; NR_PEER_SHOT=FILE saves a picture of the first timed frame.
extends Spatial

const WARMUP = 20
const FRAMES = 100

var drive = {}
var car: Spatial
var cam: Camera
var frame = 0
var last_us = 0
var times = []
var instances = 0
var lamps = 0


func _ready():
	var path = OS.get_environment("NR_PEER_CITY")
	var f = File.new()
	if path == "" or f.open(path, File.READ) != OK:
		print("ERROR no city to build: set NR_PEER_CITY to the file bench_render --export-peer wrote")
		get_tree().quit(1)
		return
	var parsed = JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK:
		print("ERROR cannot read ", path, ": ", parsed.error_string)
		get_tree().quit(1)
		return
	var data = parsed.result
	drive = data["drive"]
	_environment(data)
	var material = _material()
	for block in data["blocks"]:
		_block(block, material)
	car = Spatial.new()
	add_child(car)
	for part in data["car"]:
		var m = MeshInstance.new()
		m.mesh = _mesh(part["primitive"])
		m.transform = _transform(part["m"])
		m.material_override = _flat(part["c"], part["e"])
		car.add_child(m)
	for light in data["lights"]:
		_light(light)
	cam = Camera.new()
	cam.fov = drive["fov"]
	cam.far = drive["far"]
	cam.near = 0.3
	add_child(cam)
	cam.current = true
	_place(0.0)


func _environment(data):
	var env = Environment.new()
	var fog = data["fog"]
	var fc = Color(fog["color"][0], fog["color"][1], fog["color"][2])
	var sky = ProceduralSky.new()
	sky.sky_top_color = Color(0.05, 0.04, 0.16)
	sky.sky_horizon_color = fc
	sky.ground_horizon_color = fc
	sky.ground_bottom_color = fc
	sky.sun_energy = 0
	env.background_mode = Environment.BG_SKY
	env.background_sky = sky
	var a = data["ambient"]
	env.ambient_light_color = Color(a[0], a[1], a[2])
	env.ambient_light_energy = 1.0
	env.ambient_light_sky_contribution = 0.0
	# The same distance as where the game's squared exponential fog leaves 2% of a surface.
	env.fog_enabled = true
	env.fog_color = fc
	env.fog_depth_enabled = true
	env.fog_depth_begin = 0.0
	env.fog_depth_end = 1.98 / fog["density"]
	env.fog_depth_curve = 1.2
	var we = WorldEnvironment.new()
	we.environment = env
	add_child(we)


func _material():
	var shader = Shader.new()
	shader.code = """
shader_type spatial;
varying vec3 albedo;
varying vec3 glow;
void vertex() {
	albedo = COLOR.rgb;
	glow = INSTANCE_CUSTOM.rgb;
}
void fragment() {
	ALBEDO = albedo;
	EMISSION = glow;
	ROUGHNESS = 0.75;
}
"""
	var m = ShaderMaterial.new()
	m.shader = shader
	return m


func _flat(c, e):
	var m = SpatialMaterial.new()
	m.albedo_color = Color(c[0], c[1], c[2])
	if e[0] + e[1] + e[2] > 0.001:
		m.emission_enabled = true
		m.emission = Color(e[0], e[1], e[2])
	m.roughness = 0.75
	return m


func _mesh(primitive):
	# The game's primitives: a unit box, a sphere of diameter 1, a cylinder and a capsule of diameter 1
	# and height 2, a 10 x 10 plane, a 1 x 1 quad; round ones with 8 segments.
	match primitive:
		"box":
			var m = CubeMesh.new()
			m.size = Vector3(1, 1, 1)
			return m
		"sphere":
			var m = SphereMesh.new()
			m.radius = 0.5
			m.height = 1
			m.radial_segments = 8
			m.rings = 4
			return m
		"cylinder":
			var m = CylinderMesh.new()
			m.top_radius = 0.5
			m.bottom_radius = 0.5
			m.height = 2
			m.radial_segments = 8
			m.rings = 0
			return m
		"capsule":
			var m = CapsuleMesh.new()
			m.radius = 0.5
			m.mid_height = 1
			m.radial_segments = 8
			m.rings = 2
			return m
		"plane":
			var m = PlaneMesh.new()
			m.size = Vector2(10, 10)
			return m
		_:
			var m = QuadMesh.new()
			m.size = Vector2(1, 1)
			return m


func _transform(r):
	# Rows of the game's world matrix; Godot's basis takes its columns.
	var basis = Basis(Vector3(r[0], r[4], r[8]), Vector3(r[1], r[5], r[9]), Vector3(r[2], r[6], r[10]))
	return Transform(basis, Vector3(r[3], r[7], r[11]))


func _block(block, material):
	# One block of the city's chunks, as the game batches them: one instanced draw, culled as a whole.
	var list = block["instances"]
	var mm = MultiMesh.new()
	mm.transform_format = MultiMesh.TRANSFORM_3D
	mm.color_format = MultiMesh.COLOR_FLOAT
	mm.custom_data_format = MultiMesh.CUSTOM_DATA_FLOAT
	mm.mesh = _mesh(block["primitive"])
	mm.instance_count = list.size()
	for i in range(list.size()):
		var it = list[i]
		mm.set_instance_transform(i, _transform(it["m"]))
		mm.set_instance_color(i, Color(it["c"][0], it["c"][1], it["c"][2]))
		mm.set_instance_custom_data(i, Color(it["e"][0], it["e"][1], it["e"][2]))
	var node = MultiMeshInstance.new()
	node.multimesh = mm
	node.material_override = material
	add_child(node)
	instances += list.size()


func _light(l):
	var p = Vector3(l["position"][0], l["position"][1], l["position"][2])
	var d = Vector3(l["direction"][0], l["direction"][1], l["direction"][2])
	var c = Color(l["color"][0], l["color"][1], l["color"][2])
	var node: Light
	match l["type"]:
		"directional":
			node = DirectionalLight.new()
			node.shadow_enabled = l["shadows"]
			node.directional_shadow_mode = DirectionalLight.SHADOW_ORTHOGONAL
			node.directional_shadow_max_distance = 105
		"spot":
			node = SpotLight.new()
			node.spot_range = l["range"]
			node.spot_angle = l["angle"] * 0.5
		_:
			if OS.get_environment("NR_PEER_LAMPS") == "0":
				return
			node = OmniLight.new()
			node.omni_range = l["range"]
			lamps += 1
	node.light_color = c
	node.light_energy = l["energy"]
	var parent = car if l["onCar"] else self
	parent.add_child(node)
	var up = Vector3.UP if abs(d.y) < 0.99 else Vector3.FORWARD
	node.transform = Transform(Basis(), p).looking_at(p + d, up)


func _place(t):
	var z = drive["z0"] + fmod(t * drive["speed"], drive["length"])
	car.transform = Transform(Basis(), Vector3(drive["x"], drive["y"], z))
	cam.transform = Transform(Basis(), Vector3(drive["x"], 4.2, z - 11)).looking_at(Vector3(drive["x"], 1.2, z + 8), Vector3.UP)


func _process(_delta):
	var now = OS.get_ticks_usec()
	if frame > WARMUP:
		times.append((now - last_us) / 1000.0)
	last_us = now
	frame += 1
	_place(frame / 60.0)
	var shot = OS.get_environment("NR_PEER_SHOT")
	if shot != "" and frame == WARMUP:
		var image = get_viewport().get_texture().get_data()
		image.flip_y()
		image.save_png(shot)
	if frame == WARMUP + FRAMES + 1:
		_report()
		get_tree().quit()


func _report():
	var sorted = times.duplicate()
	sorted.sort()
	var total = 0.0
	for t in times:
		total += t
	var n = sorted.size()
	print("RESULT engine=Godot frame_p50_ms=%.3f frame_p99_ms=%.3f frame_mean_ms=%.3f draws=%d vertices=%d instances=%d lamps=%d" % [
		sorted[n / 2], sorted[min(n - 1, int(n * 0.99))], total / n,
		Performance.get_monitor(Performance.RENDER_DRAW_CALLS_IN_FRAME),
		Performance.get_monitor(Performance.RENDER_VERTICES_IN_FRAME), instances, lamps])
