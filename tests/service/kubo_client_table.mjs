// Drives a running ipfs-node's Kubo RPC API with npm's Kubo RPC client, the way real tools
// meet it, and prints one JSON object for test_kubo_client.cpp to judge:
//   node kubo_client_table.mjs API_URL GATEWAY_URL
// "adds" are the CIDs the node gave, "importer" the CIDs the JavaScript UnixFS importer gives
// the same bytes and settings (an implementation independent of ours), "checks" the outcome
// of each call. Run from the folder the packages are installed in (tests/support/npm-install.sh).
import { create } from 'kubo-rpc-client'
import { importer } from 'ipfs-unixfs-importer'
import { fixedSize } from 'ipfs-unixfs-importer/chunker'
import { balanced } from 'ipfs-unixfs-importer/layout'
import { MemoryBlockstore } from 'blockstore-core/memory'
import { CID } from 'multiformats/cid'
import { sha256 } from 'multiformats/hashes/sha2'

const [apiUrl, gatewayUrl] = process.argv.slice(2)
const ipfs = create({ url: apiUrl })

// The same pattern as patternBytes() in the C++ tests: byte i is i mod 251.
function pattern (size) {
  const bytes = new Uint8Array(size)
  for (let i = 0; i < size; i++) bytes[i] = i % 251
  return bytes
}

async function importerCid (bytes, cidVersion, rawLeaves) {
  const options = {
    cidVersion,
    rawLeaves,
    leafType: 'file',
    reduceSingleLeafToSelf: true,
    chunker: fixedSize({ chunkSize: 262144 }),
    layout: balanced({ maxChildrenPerNode: 174 })
  }
  let last
  for await (const entry of importer([{ content: bytes }], new MemoryBlockstore(), options)) last = entry
  return last.cid.toString()
}

async function collect (iterable) {
  const all = []
  for await (const item of iterable) all.push(item)
  return all
}

function concat (chunks) {
  const total = chunks.reduce((n, c) => n + c.length, 0)
  const out = new Uint8Array(total)
  let at = 0
  for (const c of chunks) { out.set(c, at); at += c.length }
  return out
}

const equalBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i])

const checks = []
async function check (name, fn) {
  try {
    const detail = await fn()
    checks.push({ name, ok: detail === true, detail: detail === true ? '' : String(detail) })
  } catch (e) {
    checks.push({ name, ok: false, detail: `threw: ${e.message}` })
  }
}

async function refused (name, fn, mention) {
  try {
    await fn()
    checks.push({ name, ok: false, detail: 'was accepted' })
  } catch (e) {
    const ok = e.message.includes(mention)
    checks.push({ name, ok, detail: ok ? '' : `refused with "${e.message}"` })
  }
}

// Each mode as the client passes it (undefined options are left out of the request).
const modes = [
  { cidVersion: undefined, rawLeaves: undefined, expectVersion: 0, expectRaw: false },
  { cidVersion: 1, rawLeaves: undefined, expectVersion: 1, expectRaw: true },
  { cidVersion: 1, rawLeaves: false, expectVersion: 1, expectRaw: false },
  { cidVersion: 0, rawLeaves: true, expectVersion: 0, expectRaw: true }
]
const sizes = [0, 1, 262144, 262145, 500000]
const adds = []
const importerCids = []
for (const mode of modes) {
  for (const size of sizes) {
    const bytes = pattern(size)
    const options = {}
    if (mode.cidVersion !== undefined) options.cidVersion = mode.cidVersion
    if (mode.rawLeaves !== undefined) options.rawLeaves = mode.rawLeaves
    const added = await ipfs.add(bytes, options)
    adds.push({ size, cidVersion: mode.cidVersion ?? null, rawLeaves: mode.rawLeaves ?? null, cid: added.cid.toString(), reported: added.size })
    importerCids.push({ size, cidVersion: mode.cidVersion ?? null, rawLeaves: mode.rawLeaves ?? null, cid: await importerCid(bytes, mode.expectVersion, mode.expectRaw) })
  }
}

const big = pattern(500000)
const bigCid = CID.parse(adds.find(a => a.size === 500000 && a.cidVersion === null).cid)

await check('addAll answers one entry per file', async () => {
  const out = await collect(ipfs.addAll([
    { path: 'first.txt', content: new TextEncoder().encode('first file') },
    { path: 'second file.txt', content: new TextEncoder().encode('second file') }
  ]))
  if (out.length !== 2) return `${out.length} entries: ${JSON.stringify(out)}`
  const alone = await ipfs.add(new TextEncoder().encode('second file'))
  if (out[0].path !== 'first.txt' || out[1].path !== 'second file.txt') return `paths ${out[0].path}, ${out[1].path}`
  return out[1].cid.equals(alone.cid) || `second CID ${out[1].cid} differs from ${alone.cid}`
})

await check('block/stat gives the size of the block block/get returns, which hashes to its CID', async () => {
  for (const cid of [bigCid, CID.parse(adds.find(a => a.size === 1 && a.cidVersion === 1).cid)]) {
    const stat = await ipfs.block.stat(cid)
    const block = await ipfs.block.get(cid)
    if (stat.size !== block.length) return `${cid}: stat ${stat.size}, block ${block.length}`
    const again = CID.create(cid.version, cid.code, await sha256.digest(block))
    if (!again.equals(cid)) return `${cid}: the block hashes to ${again}`
  }
  const root = await ipfs.block.stat(bigCid)
  return root.size < 1000 || `the root of a two-chunk file has ${root.size} bytes`
})

await check('cat returns the file', async () => {
  const bytes = concat(await collect(ipfs.cat(bigCid)))
  return equalBytes(bytes, big) || `cat gave ${bytes.length} bytes`
})

await check('pin/add and pin/ls with and without a CID', async () => {
  const pinned = await collect(ipfs.pin.addAll([bigCid]))
  if (pinned.length !== 1 || !pinned[0].equals(bigCid)) return `pin/add gave ${pinned}`
  const all = await collect(ipfs.pin.ls())
  if (!all.some(p => p.cid.equals(bigCid) && p.type === 'recursive')) return `pin/ls lacks ${bigCid}`
  const one = await collect(ipfs.pin.ls({ paths: [bigCid] }))
  return (one.length === 1 && one[0].cid.equals(bigCid)) || `pin/ls ${bigCid} gave ${JSON.stringify(one)}`
})

await check('version and id', async () => {
  const version = await ipfs.version()
  if (!version.version) return `version ${JSON.stringify(version)}`
  const id = await ipfs.id()
  const again = await ipfs.id()
  if (!id.id.equals(again.id)) return 'the identity changes between calls'
  return id.id.type === 'Ed25519' || `peer id type ${id.id.type}`
})

await check('the gateway serves a CIDv0 root under its CIDv1 form', async () => {
  const res = await fetch(`${gatewayUrl}/ipfs/${bigCid.toV1().toString()}`)
  if (res.status !== 200) return `status ${res.status}`
  const bytes = new Uint8Array(await res.arrayBuffer())
  return equalBytes(bytes, big) || `${bytes.length} bytes`
})

await refused('another chunker is refused', () => ipfs.add(big, { chunker: 'size-1024' }), 'chunker')
await refused('the trickle layout is refused', () => ipfs.add(big, { trickle: true }), 'trickle')
const neverStored = CID.create(1, 0x55, await sha256.digest(new TextEncoder().encode('never stored here')))
await refused('an unknown block is an error', () => ipfs.block.stat(neverStored), 'not found')

console.log(JSON.stringify({ adds, importer: importerCids, checks }))
