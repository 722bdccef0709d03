// Prints the SHA-256 of whole CAR v1 archives written by the JavaScript libraries (independent
// of ours) for the table in test_car.cpp: the DAG from the UnixFS importer with Kubo's default
// settings (as in make_cid_vectors.mjs), blocks written root first, depth-first, each once.
// Run once by hand in the folder of make_cid_vectors.mjs after "npm install @ipld/car@5.4.7":
//   node make_car_digests.mjs
import { createHash } from 'node:crypto'
import { CarWriter } from '@ipld/car'
import * as dagPb from '@ipld/dag-pb'
import { importer } from 'ipfs-unixfs-importer'
import { fixedSize } from 'ipfs-unixfs-importer/chunker'
import { balanced } from 'ipfs-unixfs-importer/layout'
import { MemoryBlockstore } from 'blockstore-core/memory'

function pattern (size) {
  const bytes = new Uint8Array(size)
  for (let i = 0; i < size; i++) bytes[i] = i % 251
  return bytes
}

async function carDigest (size, version) {
  const store = new MemoryBlockstore()
  const options = {
    cidVersion: version,
    rawLeaves: version === 1,
    leafType: 'file',
    reduceSingleLeafToSelf: true,
    fieldOrder: 'links-first',
    chunker: fixedSize({ chunkSize: 262144 }),
    layout: balanced({ maxChildrenPerNode: 174 })
  }
  let root
  for await (const entry of importer([{ content: pattern(size) }], store, options)) root = entry.cid
  const { writer, out } = CarWriter.create([root])
  const chunks = []
  const reading = (async () => { for await (const c of out) chunks.push(c) })()
  const seen = new Set()
  async function put (cid) {
    if (seen.has(cid.toString())) return
    seen.add(cid.toString())
    // The block store hands a block over as a stream of parts.
    let bytes = await store.get(cid)
    if (!(bytes instanceof Uint8Array)) {
      const parts = []
      for await (const part of bytes) parts.push(part)
      bytes = new Uint8Array(Buffer.concat(parts))
    }
    await writer.put({ cid, bytes })
    if (cid.code === dagPb.code) for (const link of dagPb.decode(bytes).Links) await put(link.Hash)
  }
  await put(root)
  await writer.close()
  await reading
  return createHash('sha256').update(Buffer.concat(chunks)).digest('hex')
}

for (const size of [262145, 500000]) {
  console.log(`    {${size}, "${await carDigest(size, 0)}", "${await carDigest(size, 1)}"},`)
}
